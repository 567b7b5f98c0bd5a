#include "calc/number_writing.h"

#include <algorithm>

#include "calc/number_reading.h"

namespace vozedu {

namespace {

constexpr int32_t kMaxWidth = 255;
constexpr int32_t kMaxDecimals = 216;
constexpr int32_t kMaxFixedExponent = 35;
// 65536 times a slight underestimate of log10(2): a scaled value from 10 to 16 is not scaled
// again, which is what leaves the leading digit room to be 1 in MakeDigits.
constexpr int32_t kLog10Of2Times65536 = 19728;

std::string Blanks(int32_t count) { return std::string(static_cast<size_t>(std::max(count, 0)), ' '); }

std::string ExponentForm(bool negative, Normalised n, int32_t width) {
    const int32_t digitCount = std::clamp(width - 8, 2, 18);
    const std::string c = MakeDigits(n.a, digitCount);
    // The digit below the last kept one is dropped, not rounded in.
    const bool carried = c[0] != '0';
    const std::string mantissa = carried ? c.substr(0, digitCount) : c.substr(1, digitCount);
    const int32_t exponent = carried ? n.q + 1 : n.q;

    std::string out = Blanks(width - (digitCount + 8));
    out += negative ? '-' : ' ';
    out += mantissa[0];
    out += '.';
    out.append(mantissa, 1, std::string::npos);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    out += std::string(4 - std::min<size_t>(4, digits.size()), '0') + digits;
    return out;
}

} // namespace

Normalised NormaliseDecimal(Extended a) {
    Normalised n{0, a};
    while (!n.a.IsZero()) {
        // Arithmetic shift: the floor is taken towards minus infinity for negative exponents.
        const int32_t k = (n.a.BinaryExponent() * kLog10Of2Times65536) >> 16;
        if (k == 0) break;
        n.q += k;
        n.a = ScalePow10(n.a, -k);
    }
    return n;
}

std::string MakeDigits(Extended a, int32_t n) {
    Extended v = (a * Pow10Low[17]).RoundToInteger();
    std::string c(static_cast<size_t>(std::max(n, 18)) + 1, '0');
    if (v >= Pow10Low[18]) {
        v = v - Pow10Low[18];
        c[0] = '1';
    }
    // v < 10^18 now, since a < 16; its 18 digits follow the leading one.
    uint64_t rest = v.ToUInt64();
    for (int i = 18; i >= 1; --i, rest /= 10) c[static_cast<size_t>(i)] = static_cast<char>('0' + rest % 10);

    if (n < 18) {
        const bool roundUp = c[static_cast<size_t>(n) + 1] >= '5';
        c.resize(static_cast<size_t>(std::max(n, 0)) + 1);
        for (int32_t i = n; roundUp && i >= 0; --i) {
            char& d = c[static_cast<size_t>(i)];
            if (d != '9') {
                ++d;
                break;
            }
            d = '0';
        }
    }
    return c;
}

std::string ExtendedToStr(Extended x, int32_t width, int32_t decimals) {
    width = std::min(width, kMaxWidth);
    const bool negative = x.SignBit();
    if (!x.IsFinite()) {
        const std::string text = x.IsInf() ? (negative ? "-Inf" : "+Inf") : "Nan";
        return Blanks(width - static_cast<int32_t>(text.size())) + text;
    }
    const Extended a = Abs(x);
    if (decimals < 0) return ExponentForm(negative, NormaliseDecimal(a), width);

    decimals = std::min(decimals, kMaxDecimals);
    Normalised n{0, a};
    if (!(a < Pow10Low[1])) {
        n = NormaliseDecimal(a);
        if (n.q > kMaxFixedExponent) return ExponentForm(negative, n, width);
    }
    int32_t integerDigits = n.q + 1;
    const std::string c = MakeDigits(n.a, integerDigits + decimals);
    // A leading 1 from MakeDigits is one more integer digit; a leading 0 is skipped.
    size_t first = 1;
    if (c[0] != '0') {
        first = 0;
        ++integerDigits;
    }
    const int32_t needed = integerDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
    std::string out = Blanks(width - needed);
    if (negative) out += '-';
    out.append(c, first, static_cast<size_t>(integerDigits));
    if (decimals > 0) {
        out += '.';
        out.append(c, first + static_cast<size_t>(integerDigits), static_cast<size_t>(decimals));
    }
    return out;
}

std::string SingleToStr(float value) {
    const std::string t = ExtendedToStr(Extended::FromSingle(value), 60, 20);
    std::string_view s = Trim(t);
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    return std::string(s);
}

} // namespace vozedu
