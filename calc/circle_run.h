#pragma once
// The calculation run: points from text lines, centre candidates from pairs of chords, the
// mean centre, the radius, the deviations and the nine report lines.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vozedu {

struct TCoord {
    float x = 0;
    float y = 0;
};

// The input as a text box hands it out: a line count and line i, numbered from 0.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int32_t Count() const = 0;
    virtual std::string Line(int32_t i) const = 0;
};

// Receives each report line, without a line break, in order.
using AddLineFn = std::function<void(const std::string&)>;

// The calculation's tables and counters. They outlive a run (the window owns them) and each run
// overwrites them; they grow with the input and keep their capacity for the next run.
class TCircleCalc {
public:
    std::vector<TCoord> Pts;      // Pts[i - 1] is point i, from input line i - 1
    std::vector<TCoord> Centres;  // Centres[k - 1] is candidate k, in the order formed
    int32_t NCentres = 0;
    int32_t NPts = 0;

    // One run. Arithmetic errors are raised as FloatingPointError at the operation where they
    // happen; the lines already given to addLine stay given.
    void Run(const LineSource& lines, const AddLineFn& addLine);

    // Appends at most one candidate: the crossing of the perpendicular bisectors of the chords
    // P-Q and R-S (indices from 1 into Pts).
    void CentreFromChords(int32_t p, int32_t q, int32_t r, int32_t s);
};

} // namespace vozedu
