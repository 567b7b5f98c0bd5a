#pragma once
// How many digits a reader is shown: one rule for the text report, the figure's legend and the
// window's panel. A length gets one decimal more than the most decimals among the coordinates
// as typed, since that is all the measurement holds; a standard error two significant digits;
// "all digits" the shortest text that reads back to the same double.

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
    // For the points of a set as the reader found them typed ("674042.500" has three decimals,
    // though its double has one): what every front end shows of the same file.
    static Digits ForPoints(const points::PointSet& set) { return ForTyped(set.decimals); }

    bool AllDigits() const { return decimals_ < 0; }
    int Decimals() const { return decimals_; }  // of a length; -1 for all digits

    std::string Length(double v) const;
    // A coordinate with as many decimals as the most typed, so that a column of them lines up
    // as the file has them ("674042.500" beside "674065.993", not "674042.5").
    std::string Coordinate(double v) const;
    std::string StandardError(double v) const;

private:
    explicit Digits(int decimals) : decimals_(decimals) {}
    int decimals_ = -1;
};

} // namespace vozedu::figure
