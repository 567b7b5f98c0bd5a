#pragma once
// How many digits a reader is shown: one rule for the text report, the figure's legend and the
// window's panel. A length gets one decimal more than the most decimals among the coordinates
// as typed, since that is all the measurement holds; a standard error two significant digits;
// "all digits" the shortest text that reads back to the same double.

#include <span>
#include <string>
#include <string_view>

#include "points/points.h"

namespace vozedu::figure {

class Digits {
public:
    Digits() = default;  // every digit
    // Every digit: the shortest text that reads back to the same double.
    static Digits All() { return Digits(-1); }
    // For coordinates typed with at most typedDecimals decimals.
    static Digits ForTyped(int typedDecimals) { return Digits(typedDecimals < 0 ? 1 : typedDecimals + 1); }

    bool AllDigits() const { return decimals_ < 0; }
    int Decimals() const { return decimals_; }  // of a length; -1 for all digits

    std::string Length(double v) const;
    std::string StandardError(double v) const;

private:
    explicit Digits(int decimals) : decimals_(decimals) {}
    int decimals_ = -1;
};

// The decimals a number as typed gives its value: those after the point, less the exponent
// ("0.125" 3, "12" 0, "1.5e-3" 4, "1.25e2" 0). Text that is no number has none.
int TypedDecimals(std::string_view number);

// The most decimals among the points' coordinates in their shortest form: the typed decimals
// where the text is no longer at hand, less any trailing zeros typed.
int MostDecimals(std::span<const points::Point> points);

// The shortest text that reads back to the same double, in the form std::to_chars chooses.
std::string RoundTripText(double v);
// The same digits never with an exponent (6.63e-05 as 0.0000663), for command lines that read
// none. NaN and the infinities as "nan", "inf", "-inf".
std::string PlainText(double v);

} // namespace vozedu::figure
