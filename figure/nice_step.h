#pragma once
// Round steps for axes, rings, scale bars and magnifications: the 1, 2, 5 series times a power
// of ten. Found in constant time for any input, so that no coordinates, however close together,
// far out or tiny, can make a figure spin.

namespace vozedu::figure {

// mantissa (1, 2 or 5) times ten to the exponent, kept between kSmallest and kLargest.
struct Nice {
    int mantissa = 1;
    int exponent = 0;
    // The double nearest to the decimal.
    double Value() const;
    // The next of the series, or this one at the largest.
    Nice Next() const;
    // The decimals its multiples are written with.
    int Decimals() const { return exponent < 0 ? -exponent : 0; }
};

// The series ends where its values stay normal doubles: 1e-307 to 5e307.
inline constexpr Nice kSmallestNice{1, -307};
inline constexpr Nice kLargestNice{5, 307};

enum class Rounding { Up, Down };

// The step of the series nearest to span in the rounding's direction: the smallest at least
// span (Up), the largest at most span (Down). Spans beyond the series give its end: zero,
// negative, subnormal and NaN spans the smallest step, infinite ones the largest.
Nice NiceStep(double span, Rounding rounding);

// Ten to the power e, the double nearest to it, for e from -307 to 308.
double PowerOfTen(int e);

} // namespace vozedu::figure
