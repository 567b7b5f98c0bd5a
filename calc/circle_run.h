#pragma once
// The calculation run: points from text lines, centre candidates from pairs of chords, the
// mean centre, the radius, the deviations and the nine report lines.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/line_source.h"

namespace vozedu {

struct TCoord {
    float x = 0;
    float y = 0;
};

// What a run found, for those who show it otherwise than as the report: the figure, the fitting
// bench, JSON. Each value is the float its report line writes, and is there once that line is:
// a run that an arithmetic error ended keeps what it had found by then; one of fewer than three
// points has found nothing.
struct ChordResult {
    int64_t candidates = 0;  // centre candidates formed; meaningful once centre is there
    std::optional<TCoord> centre;
    std::optional<float> radius;
    std::optional<float> maxDeviation;
    std::optional<float> meanDeviation;
};

// The line before the drawing line and the one after it, which every report of a circle shares,
// so that a user finds the line to copy into AutoCAD in the same place.
inline constexpr std::string_view kDrawingAnnouncement = "- - - AutoCAD copy-paste - - -";
inline constexpr std::string_view kReportEnd = "- - -";

// Receives each report line, without a line break, in order.
using AddLineFn = std::function<void(const std::string&)>;

// The calculation's tables and counters. They outlive a run (the window owns them) and each run
// overwrites them; they grow with the input and keep their capacity for the next run.
class TCircleCalc {
public:
    std::vector<TCoord> Pts;      // Pts[i - 1] is point i, from input line i - 1
    std::vector<TCoord> Centres;  // Centres[k - 1] is candidate k, in the order formed
    int64_t NCentres = 0;
    int64_t NPts = 0;

    // A big run shares the reading of the points and the candidates with a second thread, which
    // then writes the points of the drawing line while this one works out the figures; the
    // result is the same. This keeps the whole run to the calling thread.
    bool OneThread = false;

    // The drawing line without its points: "circle CX,CY R" alone, for a user who has placed the
    // points already.
    bool CircleOnly = false;

    // What the last run found, filled as its report lines are given out.
    ChordResult Result;

    // One run. Arithmetic errors are raised as FloatingPointError at the operation where they
    // happen; the lines already given to addLine stay given, and so does what Result holds.
    const ChordResult& Run(const LineSource& lines, const AddLineFn& addLine);

private:
    // What one chord contributes to a candidate, worked out in stages as a pair first needs
    // them. Every value is a function of the chord's two points alone, so a chord that the run
    // offers in up to four pairs is worked out once, each stage at the moment the first pair
    // needs it, and the same operations fail at the same place.
    enum class Stage { None, Midpoint, Slope, Bisector };
    struct TChord {
        Stage stage = Stage::None;
        bool level = false;  // horizontal or vertical: no bisector slope
        float mx = 0, my = 0, g = 0, k = 0, b = 0;
    };
    struct TDeviations {
        float max = 0;
        float mean = 0;
    };

    // The chord from point k to k + 1 lives in slot k mod kChordSlots. No pair reaches further
    // than two chords ahead, and up to five points there are only four chords, so a chord's
    // slot is never taken while a later pair still needs it.
    static constexpr int64_t kChordSlots = 4;

    // Where a stretch of the plan puts its candidates: centres[count - 1] is the last one, in a
    // table that has room for all of them beforehand. The two halves of a shared plan each have
    // their own, on cache lines of their own, so that neither thread's writes stall the other.
    struct alignas(64) TCandidates {
        TCoord* centres;
        int64_t count = 0;
        std::array<TChord, kChordSlots> chords{};
        TChord& Chord(int64_t k) { return chords[static_cast<size_t>(k % kChordSlots)]; }
    };

    void ReadPoints(const LineSource& lines);
    void FormCandidates();
    // The plan for six or more points, for chords first .. last.
    void FormNeighbourPairs(TCandidates& into, int64_t first, int64_t last) const;
    // Appends at most one candidate: the crossing of the perpendicular bisectors of the chords
    // P-Q and R-S (indices from 1 into Pts), Q = P + 1 and S = R + 1.
    void CentreFromChords(TCandidates& into, int64_t p, int64_t q, int64_t r, int64_t s) const;
    TCoord MeanCentre() const;
    float Radius(TCoord centre) const;
    TDeviations Deviations(TCoord centre, float radius) const;
    // The drawing line in two steps: its points, which depend on nothing else, and the circle.
    void DrawPoints();
    void DrawCircle(TCoord centre, float radius);

    // The candidates of the second half of the plan when two threads share it.
    std::vector<TCoord> CentresTail;

    // The drawing line is built here. Like the tables it keeps its capacity, so that a repeated
    // run on a big input writes into memory it already has instead of fresh pages.
    std::string Drawing;
};

} // namespace vozedu
