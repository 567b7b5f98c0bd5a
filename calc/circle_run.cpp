#include "calc/circle_run.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <thread>

#include "calc/bounded.h"
#include "calc/run_formulas.h"
#include "calc/extended.h"
#include "calc/number_reading.h"
#include "calc/number_writing.h"
#include "platform/second_thread.h"

namespace vozedu {

namespace {

using namespace formulas;

// Every named value of the run is a 32-bit float; every operation on it is an extended one and
// its result is rounded once more when it is stored. Each formula is written once, for either
// number type (calc/run_formulas.h), so that the doubles that decide most of them (Stored in
// calc/bounded.h) cannot drift from the extended arithmetic that defines them.
Extended X(float f) { return Extended::FromSingle(f); }
float Store(Extended e) { return e.ToSingle(); }
// A count is never negative, and every count a memory can hold is exact in 64 bits.
Extended Count(int64_t n) { return Extended::FromUInt64(static_cast<uint64_t>(n)); }

// The report's fixed texts, in the order of its lines.
constexpr struct {
    std::string_view candidates = "Origo beräknat från ";
    std::string_view candidatesEnd = " punkter";
    std::string_view x = "x: ";
    std::string_view y = "y: ";
    std::string_view r = "r: ";
    std::string_view maxDev = "Max avstånd Pkt-Cirkel: ";
    std::string_view meanDev = "Med avstånd Pkt-Cirkel: ";
    std::string_view announce = kDrawingAnnouncement;
    std::string_view point = "point ";
    std::string_view circle = "circle ";
    std::string_view end = kReportEnd;
} kReport;

// From this many points on, each chord meets only the next two; below it, every later one.
constexpr int64_t kPointsForNeighbourPairs = 6;
// Either plan forms fewer candidates than twice the points (2n - 5 from six points on).
constexpr int64_t kCandidatesPerPoint = 2;

// Below this many points a second thread costs more than it saves.
constexpr int64_t kPointsWorthAThread = 1 << 14;

// "point " and two numbers, which for coordinates of a drawing take up to 25 characters each,
// and the circle: usually one allocation for the whole line, and only the first time.
constexpr size_t kDrawingBytesPerPoint = 58;
constexpr size_t kDrawingBytesOfCircle = 96;

bool WorthASecondThread(bool oneThread, int64_t n) {
    return !oneThread && n >= kPointsWorthAThread && std::thread::hardware_concurrency() >= 2;
}

// work(begin, end) over [0, n): on two threads when n is large enough and there are two cores,
// the first half on this one. The halves write to disjoint places, so the result is the same
// either way; of errors the one of the first half is raised, as a single pass would meet it
// first.
template <class Work>
void OverHalves(bool oneThread, int64_t n, const Work& work) {
    if (!WorthASecondThread(oneThread, n)) return work(0, n);
    const int64_t mid = n / 2;
    platform::SecondThread second(true, [&] { work(mid, n); });
    work(0, mid);
    second.Wait();
}

std::string Line(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (const std::string_view part : parts) s += part;
    return s;
}

} // namespace

const ChordResult& TCircleCalc::Run(const LineSource& lines, const AddLineFn& addLine) {
    NCentres = 0;
    Result = {};
    ReadPoints(lines);
    if (NPts < 3) return Result;

    FormCandidates();
    Result.candidates = NCentres;
    addLine(Line({kReport.candidates, std::to_string(NCentres), kReport.candidatesEnd}));

    // The points of the drawing line depend on the points alone: for a big run a second thread
    // writes them while this one works out the figures.
    platform::SecondThread points(WorthASecondThread(OneThread || CircleOnly, NPts), [this] { DrawPoints(); });
    const TCoord centre = MeanCentre();
    const float radius = Radius(centre);
    Result.centre = centre;
    addLine(Line({kReport.x, SingleToStr(centre.x)}));
    addLine(Line({kReport.y, SingleToStr(centre.y)}));
    Result.radius = radius;
    addLine(Line({kReport.r, SingleToStr(radius)}));

    const TDeviations dev = Deviations(centre, radius);
    Result.maxDeviation = dev.max;
    addLine(Line({kReport.maxDev, SingleToStr(dev.max)}));
    Result.meanDeviation = dev.mean;
    addLine(Line({kReport.meanDev, SingleToStr(dev.mean)}));
    addLine(Line({kReport.announce}));

    points.Wait();
    DrawCircle(centre, radius);
    addLine(Drawing);
    addLine(Line({kReport.end}));
    return Result;
}

void TCircleCalc::ReadPoints(const LineSource& lines) {
    // The text box does not change while a run is in progress, so its count is taken once and
    // each line is fetched once for both of its fields.
    const int64_t count = lines.Count();
    if (Pts.size() < static_cast<size_t>(count)) Pts.resize(static_cast<size_t>(count));
    OverHalves(OneThread, count, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const std::string_view line = lines.Line(i);
            TCoord& pt = Pts[static_cast<size_t>(i)];
            pt.x = StrToSingle(FieldView(line, 1, ' '));
            pt.y = StrToSingle(FieldView(line, 2, ' '));
        }
    });
    NPts = count;
}

void TCircleCalc::FormCandidates() {
    // Consecutive points form the chords. Up to five points every chord meets every later one;
    // from six on, each chord meets the next and the one after it. The order of the calls fixes
    // the order of summation of the mean centre.
    const size_t most = static_cast<size_t>(kCandidatesPerPoint) * static_cast<size_t>(NPts);
    if (Centres.size() < most) Centres.resize(most);
    if (NPts < kPointsForNeighbourPairs) {
        TCandidates into{Centres.data()};
        struct Count {  // also when a candidate fails: it is counted
            int64_t& to;
            const TCandidates& from;
            ~Count() { to = from.count; }
        } count{NCentres, into};
        for (int64_t a = 1; a <= NPts - 2; ++a)
            for (int64_t d = a + 1; d <= NPts - 1; ++d) CentreFromChords(into, a, a + 1, d, d + 1);
        return;
    }
    // The second half starts with fresh chords and counts its candidates apart from the first
    // half's (it has fewer chords than there are points, and at most two candidates a chord);
    // they are moved behind them afterwards, also when it failed, so that the table and the
    // count are those a single pass leaves: up to the first failure of the first half, or all of
    // the first half and the second up to its failure.
    if (CentresTail.size() < static_cast<size_t>(NPts)) CentresTail.resize(static_cast<size_t>(NPts));
    TCandidates halves[2] = {{Centres.data()}, {CentresTail.data()}};
    bool firstDone = false;
    struct Join {
        TCircleCalc& calc;
        const TCandidates (&halves)[2];
        const bool& firstDone;
        ~Join() {
            calc.NCentres = halves[0].count;
            if (!firstDone) return;
            std::copy_n(halves[1].centres, halves[1].count, halves[0].centres + halves[0].count);
            calc.NCentres += halves[1].count;
        }
    } join{*this, halves, firstDone};
    OverHalves(OneThread, NPts - 2, [&](int64_t begin, int64_t end) {
        const bool first = begin == 0;
        FormNeighbourPairs(halves[first ? 0 : 1], begin + 1, end);
        if (first) firstDone = true;
    });
}

void TCircleCalc::FormNeighbourPairs(TCandidates& into, int64_t first, int64_t last) const {
    for (int64_t i = first; i <= last; ++i) {
        if (i > first) into.Chord(i + 2) = TChord{};  // its first pair; the slot held chord i - 2
        CentreFromChords(into, i, i + 1, i + 1, i + 2);
        if (i + 3 <= NPts) CentreFromChords(into, i, i + 1, i + 2, i + 3);
    }
}

void TCircleCalc::CentreFromChords(TCandidates& into, int64_t p, int64_t q, int64_t r, int64_t s) const {
    const TCoord& P = Pts[static_cast<size_t>(p - 1)];
    const TCoord& Q = Pts[static_cast<size_t>(q - 1)];
    const TCoord& R = Pts[static_cast<size_t>(r - 1)];
    const TCoord& S = Pts[static_cast<size_t>(s - 1)];
    TChord& c1 = into.Chord(p);
    TChord& c2 = into.Chord(r);

    auto midpoint = [](TChord& c, const TCoord& a, const TCoord& b) {
        if (c.stage >= Stage::Midpoint) return;
        c.mx = Stored(kMidpoint, a.x, b.x);
        c.my = Stored(kMidpoint, a.y, b.y);
        c.stage = Stage::Midpoint;
    };
    // A horizontal or vertical chord has no usable slope for its bisector.
    auto slope = [](TChord& c, const TCoord& a, const TCoord& b) {
        if (c.stage < Stage::Slope) {
            c.level = X(a.y) == X(b.y) || X(a.x) == X(b.x);
            if (!c.level) c.g = Stored(kSlope, a.y, b.y, a.x, b.x);
            c.stage = Stage::Slope;
        }
        return !c.level;
    };
    auto bisector = [](TChord& c) {  // y = k x + b
        if (c.stage >= Stage::Bisector) return;
        c.k = Stored(kBisectorSlope, c.g);
        c.b = Stored(kIntercept, c.my, c.k, c.mx);
        c.stage = Stage::Bisector;
    };

    midpoint(c1, P, Q);
    midpoint(c2, R, S);
    if (!slope(c1, P, Q) || !slope(c2, R, S)) return;
    bisector(c1);
    bisector(c2);

    // The count is raised before the crossing is computed, so parallel bisectors fail with the
    // candidate already counted.
    TCoord& c = into.centres[into.count++];
    c.x = Stored(kCrossingX, c2.b, c1.b, c1.k, c2.k);
    c.y = Stored(kLineY, c1.k, c.x, c1.b);
}

TCoord TCircleCalc::MeanCentre() const {
    float sumX = 0, sumY = 0;
    for (int64_t k = 0; k < NCentres; ++k) {
        sumX = Stored(kSum, sumX, Centres[static_cast<size_t>(k)].x);
        sumY = Stored(kSum, sumY, Centres[static_cast<size_t>(k)].y);
    }
    return {Store(X(sumX) / Count(NCentres)), Store(X(sumY) / Count(NCentres))};
}

float TCircleCalc::Radius(TCoord centre) const {
    float sumSquares = 0;
    for (int64_t i = 0; i < NPts; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        sumSquares = Stored(kSquares, pt.x, centre.x, pt.y, centre.y, sumSquares);
    }
    return Store(Sqrt(X(sumSquares) / Count(NPts)));
}

TCircleCalc::TDeviations TCircleCalc::Deviations(TCoord centre, float radius) const {
    float maxDev = 0, devSum = 0;
    for (int64_t i = 0; i < NPts; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        const float dist = Stored(kDistance, pt.x, centre.x, pt.y, centre.y);
        // The deviation stays extended through the comparison and both stores.
        const Bounded dev = Abs(Bounded::From(dist) - Bounded::From(radius));
        bool greater = false;
        float max = maxDev, sum = 0;
        if (Greater(dev, maxDev, greater) && (!greater || ToSingle(dev, max)) &&
            ToSingle(dev + Bounded::From(devSum), sum)) [[likely]] {
            maxDev = max;
            devSum = sum;
            continue;
        }
        const Extended exact = Abs(X(dist) - X(radius));
        if (exact > X(maxDev)) maxDev = Store(exact);
        devSum = Store(exact + X(devSum));
    }
    return {maxDev, Store(X(devSum) / Count(NPts))};
}

void TCircleCalc::DrawPoints() {
    // Built apart from the object, whose other members the figures read meanwhile on the other
    // thread, and handed back with its capacity.
    std::string line = std::move(Drawing);
    line.clear();
    const int64_t drawn = CircleOnly ? 0 : NPts;
    line.reserve(static_cast<size_t>(drawn) * kDrawingBytesPerPoint + kDrawingBytesOfCircle);
    for (int64_t i = 0; i < drawn; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        line += kReport.point;
        AppendSingleToStr(line, pt.x);
        line += ',';
        AppendSingleToStr(line, pt.y);
        line += ' ';
    }
    Drawing = std::move(line);
}

void TCircleCalc::DrawCircle(TCoord centre, float radius) {
    Drawing += kReport.circle;
    AppendSingleToStr(Drawing, centre.x);
    Drawing += ',';
    AppendSingleToStr(Drawing, centre.y);
    Drawing += ' ';
    AppendSingleToStr(Drawing, radius);
    Drawing += ' ';
}

} // namespace vozedu
