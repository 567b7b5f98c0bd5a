#include "figure/digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "points/number_text.h"

namespace vozedu::figure {

namespace {

// Fixed with the given decimals; a value that rounds to zero shows no sign.
std::string Fixed(double v, int decimals) {
    std::array<char, 400> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return points::ShortestText(v);
    std::string text(buffer.data(), r.ptr);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

} // namespace

std::string Digits::Length(double v) const {
    if (AllDigits() || !std::isfinite(v)) return points::ShortestText(v);
    return Fixed(v, decimals_);
}

std::string Digits::Coordinate(double v) const {
    if (AllDigits() || !std::isfinite(v)) return points::ShortestText(v);
    return Fixed(v, decimals_ - 1);
}

std::string Digits::StandardError(double v) const {
    if (AllDigits() || !std::isfinite(v) || v == 0) return points::ShortestText(v);
    // The power of ten of the first significant digit, one up where rounding to two digits
    // carries (0.0996 is 0.10).
    int e = static_cast<int>(std::floor(std::log10(std::abs(v))));
    if (std::round(std::abs(v) / std::pow(10.0, e - 1)) >= 100) ++e;
    if (e >= 1) return Fixed(std::round(v / std::pow(10.0, e - 1)) * std::pow(10.0, e - 1), 0);
    return Fixed(v, 1 - e);
}

} // namespace vozedu::figure
