#pragma once
// The calculation run: points from text lines, centre candidates from pairs of chords, the
// mean centre, the radius, the deviations and the nine report lines.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vozedu {

struct TCoord {
    float x = 0;
    float y = 0;
};

// The input as a text box hands it out: a line count and line i, numbered from 0. A line stays
// valid as long as the source does; the sources keep their lines, so none is copied.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int32_t Count() const = 0;
    virtual std::string_view Line(int32_t i) const = 0;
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

private:
    // What one chord contributes to a candidate, worked out in stages as a pair first needs
    // them. Every value is a function of the chord's two points alone, so a chord that the run
    // offers in up to four pairs is worked out once, each stage at the moment the first pair
    // needs it, and the same operations fail at the same place.
    struct TChord {
        int stage = 0;       // 0 nothing yet, 1 midpoint, 2 slope, 3 bisector
        bool level = false;  // horizontal or vertical: no bisector slope
        float mx = 0, my = 0, g = 0, k = 0, b = 0;
    };
    void OfferPair(TChord& c1, int32_t p, int32_t q, TChord& c2, int32_t r, int32_t s);

    // The chord from point k to k + 1 lives in slot k mod 4. No pair reaches further than two
    // chords ahead, and up to five points there are only four chords, so a chord's slot is
    // never taken while a later pair still needs it.
    std::array<TChord, 4> Chords;

    // The drawing line is built here. Like the tables it keeps its capacity, so that a repeated
    // run on a big input writes into memory it already has instead of fresh pages.
    std::string Drawing;
};

} // namespace vozedu
