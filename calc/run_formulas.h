#pragma once
// The run's formulas, each written once for any number type N with the four operations and
// Sqrt: Extended, which defines their results, and Bounded, which finds them faster where it
// can. Each takes floats and gives the value the run stores as a float; the order of the
// operations is the order of the rounding steps, so it is part of the result.

#include "calc/bounded.h"
#include "calc/extended.h"

namespace vozedu::formulas {

// The midpoint of a chord, one coordinate.
inline constexpr auto kMidpoint = [](auto a, auto b) { return (a + b) / From<decltype(a)>(2.0f); };
// The slope of a chord from a to b.
inline constexpr auto kSlope = [](auto ay, auto by, auto ax, auto bx) { return (ay - by) / (ax - bx); };
// The slope k of its perpendicular bisector y = k x + b, and b from the midpoint.
inline constexpr auto kBisectorSlope = [](auto g) { return From<decltype(g)>(-1.0f) / g; };
inline constexpr auto kIntercept = [](auto my, auto k, auto mx) { return my - k * mx; };
// Where two bisectors cross.
inline constexpr auto kCrossingX = [](auto b2, auto b1, auto k1, auto k2) { return (b2 - b1) / (k1 - k2); };
inline constexpr auto kLineY = [](auto k, auto x, auto b) { return k * x + b; };
// One step of a running sum.
inline constexpr auto kSum = [](auto sum, auto term) { return sum + term; };
// One step of the sum of squared distances from the centre; the first two terms stay in the
// wider precision before the third is added.
inline constexpr auto kSquares = [](auto x, auto cx, auto y, auto cy, auto sum) {
    const auto dx = x - cx;
    const auto dy = y - cy;
    return dx * dx + sum + dy * dy;
};
// The distance of a point from the centre.
inline constexpr auto kDistance = [](auto x, auto cx, auto y, auto cy) {
    const auto dx = x - cx;
    const auto dy = y - cy;
    return Sqrt(dx * dx + dy * dy);
};

}  // namespace vozedu::formulas
