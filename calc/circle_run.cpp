#include "calc/circle_run.h"

#include "calc/extended.h"
#include "calc/number_reading.h"
#include "calc/number_writing.h"

namespace vozedu {

namespace {

// Every named value of the run is a 32-bit float; every operation on it is an extended one and
// its result is rounded once more when it is stored. These two keep that visible at each step.
Extended X(float f) { return Extended::FromSingle(f); }
float Store(Extended e) { return e.ToSingle(); }

const Extended kTwo = X(2.0f);
const Extended kMinusOne = X(-1.0f);

} // namespace

void TCircleCalc::CentreFromChords(int32_t p, int32_t q, int32_t r, int32_t s) {
    TChord c1, c2;
    OfferPair(c1, p, q, c2, r, s);
}

void TCircleCalc::OfferPair(TChord& c1, int32_t p, int32_t q, TChord& c2, int32_t r, int32_t s) {
    const TCoord& P = Pts[static_cast<size_t>(p - 1)];
    const TCoord& Q = Pts[static_cast<size_t>(q - 1)];
    const TCoord& R = Pts[static_cast<size_t>(r - 1)];
    const TCoord& S = Pts[static_cast<size_t>(s - 1)];

    auto midpoint = [](TChord& c, const TCoord& a, const TCoord& b) {
        if (c.stage >= 1) return;
        c.mx = Store((X(a.x) + X(b.x)) / kTwo);
        c.my = Store((X(a.y) + X(b.y)) / kTwo);
        c.stage = 1;
    };
    // A horizontal or vertical chord has no usable slope for its bisector.
    auto slope = [](TChord& c, const TCoord& a, const TCoord& b) {
        if (c.stage < 2) {
            c.level = X(a.y) == X(b.y) || X(a.x) == X(b.x);
            if (!c.level) c.g = Store((X(a.y) - X(b.y)) / (X(a.x) - X(b.x)));
            c.stage = 2;
        }
        return !c.level;
    };
    auto bisector = [](TChord& c) {  // y = k x + b
        if (c.stage >= 3) return;
        c.k = Store(kMinusOne / X(c.g));
        c.b = Store(X(c.my) - X(c.k) * X(c.mx));
        c.stage = 3;
    };

    midpoint(c1, P, Q);
    midpoint(c2, R, S);
    if (!slope(c1, P, Q) || !slope(c2, R, S)) return;
    bisector(c1);
    bisector(c2);

    // The count is raised before the crossing is computed, so parallel bisectors fail with the
    // candidate already counted.
    ++NCentres;
    if (Centres.size() < static_cast<size_t>(NCentres)) Centres.resize(static_cast<size_t>(NCentres));
    TCoord& c = Centres[static_cast<size_t>(NCentres - 1)];
    c.x = Store((X(c2.b) - X(c1.b)) / (X(c1.k) - X(c2.k)));
    c.y = Store(X(c1.k) * X(c.x) + X(c1.b));
}

void TCircleCalc::Run(const LineSource& lines, const AddLineFn& addLine) {
    NCentres = 0;
    // The text box does not change while a run is in progress, so its count is taken once and
    // each line is fetched once for both of its fields.
    const int32_t count = lines.Count();
    if (Pts.size() < static_cast<size_t>(count)) Pts.resize(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        const std::string_view line = lines.Line(i - 1);
        TCoord& pt = Pts[static_cast<size_t>(i - 1)];
        pt.x = StrToSingle(GetField(line, 1, ' '));
        pt.y = StrToSingle(GetField(line, 2, ' '));
    }
    NPts = count;
    if (NPts < 3) return;

    // Consecutive points form the chords. Up to five points every chord meets every later one;
    // from six on, each chord meets the next and the one after it. The order of the calls fixes
    // the order of summation below.
    if (Centres.size() < static_cast<size_t>(2 * NPts)) Centres.reserve(static_cast<size_t>(2 * NPts));
    Chords.fill(TChord{});
    auto chord = [&](int32_t k) -> TChord& { return Chords[static_cast<size_t>(k % 4)]; };
    auto offer = [&](int32_t p, int32_t r) {  // chord p with chord r, both to the next point
        OfferPair(chord(p), p, p + 1, chord(r), r, r + 1);
    };
    if (NPts < 6) {
        for (int32_t a = 1; a <= NPts - 2; ++a)
            for (int32_t d = a + 1; d <= NPts - 1; ++d) offer(a, d);
    } else {
        for (int32_t i = 1; i <= NPts - 2; ++i) {
            if (i > 1) chord(i + 2) = TChord{};  // its first pair; the slot held chord i - 2
            offer(i, i + 1);
            if (i + 3 <= NPts) offer(i, i + 2);
        }
    }
    addLine("Origo beräknat från " + std::to_string(NCentres) + " punkter");

    float sumX = 0, sumY = 0;
    for (int32_t k = 0; k < NCentres; ++k) {
        sumX = Store(X(sumX) + X(Centres[static_cast<size_t>(k)].x));
        sumY = Store(X(sumY) + X(Centres[static_cast<size_t>(k)].y));
    }
    const float cx = Store(X(sumX) / Extended::FromInt(NCentres));
    const float cy = Store(X(sumY) / Extended::FromInt(NCentres));

    float sumSquares = 0;
    for (int32_t i = 0; i < NPts; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        const Extended dx = X(pt.x) - X(cx);
        const Extended t = dx * dx + X(sumSquares);  // kept in extended precision
        const Extended dy = X(pt.y) - X(cy);
        sumSquares = Store(t + dy * dy);
    }
    const float radius = Store(Sqrt(X(sumSquares) / Extended::FromInt(NPts)));

    addLine("x: " + SingleToStr(cx));
    addLine("y: " + SingleToStr(cy));
    addLine("r: " + SingleToStr(radius));

    float maxDev = 0, devSum = 0;
    for (int32_t i = 0; i < NPts; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        const Extended dx = X(pt.x) - X(cx);
        const Extended dx2 = dx * dx;
        const Extended dy = X(pt.y) - X(cy);
        const float dist = Store(Sqrt(dx2 + dy * dy));
        const Extended dev = Abs(X(dist) - X(radius));
        if (dev > X(maxDev)) maxDev = Store(dev);
        devSum = Store(dev + X(devSum));
    }
    const float meanDev = Store(X(devSum) / Extended::FromInt(NPts));

    addLine("Max avstånd Pkt-Cirkel: " + SingleToStr(maxDev));
    addLine("Med avstånd Pkt-Cirkel: " + SingleToStr(meanDev));
    addLine("- - - AutoCAD copy-paste - - -");

    std::string& drawing = Drawing;
    drawing.clear();
    // "point " and two numbers, which for coordinates of a drawing take up to 25 characters
    // each: usually one allocation for the whole line, and only the first time.
    drawing.reserve(static_cast<size_t>(NPts) * 58 + 96);
    for (int32_t i = 0; i < NPts; ++i) {
        const TCoord& pt = Pts[static_cast<size_t>(i)];
        drawing += "point ";
        AppendSingleToStr(drawing, pt.x);
        drawing += ',';
        AppendSingleToStr(drawing, pt.y);
        drawing += ' ';
    }
    drawing += "circle ";
    AppendSingleToStr(drawing, cx);
    drawing += ',';
    AppendSingleToStr(drawing, cy);
    drawing += ' ';
    AppendSingleToStr(drawing, radius);
    drawing += ' ';
    addLine(drawing);
    addLine("- - -");
}

} // namespace vozedu
