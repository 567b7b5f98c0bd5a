#include "calc/number_reading.h"

#include <algorithm>

#include "calc/bounded.h"
#include "calc/pow10.h"

namespace vozedu {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A position in the text that treats a zero byte as its end.
struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size() || text[pos] == '\0'; }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
};

// Acc * 10 + d for each digit. While the accumulator stays below 2^64 every such step is exact
// in extended precision too, so it runs on integers and changes to extended steps only where
// rounding can begin.
class Accumulator {
public:
    void Add(int digit) {
        if (!extended_) {
            if (small_ <= (UINT64_MAX - 9) / 10) {
                small_ = small_ * 10 + static_cast<uint64_t>(digit);
                return;
            }
            acc_ = Extended::FromUInt64(small_);
            extended_ = true;
        }
        acc_ = acc_ * Pow10Low[1] + Extended::FromInt(digit);
    }
    Extended Value() const { return extended_ ? acc_ : Extended::FromUInt64(small_); }
    // The value while it is still an integer below 2^64.
    bool Small(uint64_t& value) const {
        value = small_;
        return !extended_;
    }

private:
    uint64_t small_ = 0;
    Extended acc_;
    bool extended_ = false;
};

} // namespace

std::string GetField(std::string_view text, int32_t n, char delimiter) {
    return std::string(FieldView(text, n, delimiter));
}

std::string_view FieldView(std::string_view text, int32_t n, char delimiter) {
    if (text.empty() || n < 1) return {};
    // A plain loop: the pieces are a few characters long, shorter than a library search is
    // worth calling for.
    auto next = [&](size_t from) {
        while (from < text.size() && text[from] != delimiter) ++from;
        return from;
    };
    size_t start = 0;
    for (int32_t piece = 1; piece < n; ++piece) {
        const size_t end = next(start);
        if (end == text.size()) return {};
        start = end + 1;
    }
    return text.substr(start, next(start) - start);
}

namespace {

// A number text taken apart: the value of its digits, scaled by 10^exponent.
struct Decimal {
    Accumulator digits;
    int32_t exponent = 0;
    bool negative = false;
    bool valid = false;
};

Decimal Parse(std::string_view text) {
    Cursor in{text};
    Decimal d;
    auto end = [&](bool valid, int64_t exponent) {
        // The exponent saturates far beyond the scaling limit, so X - F keeps its side of it
        // for any text that fits in memory.
        d.exponent = static_cast<int32_t>(std::clamp<int64_t>(exponent, -kPow10ScaleLimit, kPow10ScaleLimit));
        d.valid = valid;
        return d;
    };

    while (in.Take(' ')) {}
    d.negative = in.Take('-');
    if (!d.negative) in.Take('+');
    if (in.AtEnd()) return end(false, 0);

    int64_t fractionDigits = 0;
    while (IsDigit(in.Peek())) d.digits.Add(text[in.pos++] - '0');
    if (in.Take('.')) {
        while (IsDigit(in.Peek())) {
            d.digits.Add(text[in.pos++] - '0');
            ++fractionDigits;
        }
    }
    int64_t exponent = 0;
    if (in.Take('E') || in.Take('e')) {
        const bool negativeExponent = in.Take('-');
        if (!negativeExponent) in.Take('+');
        if (!IsDigit(in.Peek())) return end(false, 0);
        while (IsDigit(in.Peek())) {
            exponent = std::min<int64_t>(exponent * 10 + (text[in.pos++] - '0'), int64_t{100000000000000000});
        }
        if (negativeExponent) exponent = -exponent;
    }
    // A text that is not a number keeps its digits unscaled.
    if (!in.AtEnd()) return end(false, 0);
    return end(true, exponent - fractionDigits);
}

// The float the extended reading stores, for digits below 2^53 scaled by at most 10^22 either
// way: a double holds both exactly, and the extended scaling is one operation on them (the
// powers of ten up to 10^27 are exact there), so the bounded double decides it where it can.
bool ShortcutSingle(const Decimal& d, float& out) {
    uint64_t n;
    if (!d.digits.Small(n) || n > (uint64_t{1} << 53) || d.exponent < -22 || d.exponent > 22) return false;
    const Bounded digits{static_cast<double>(n), 0};
    const Bounded scale{Pow10Double[d.exponent < 0 ? -d.exponent : d.exponent], 0};
    const Bounded v = d.exponent == 0 ? digits : d.exponent < 0 ? digits / scale : digits * scale;
    return ToSingle(d.negative ? -v : v, out);
}

}  // namespace

ReadResult StrToExtended(std::string_view text) {
    const Decimal d = Parse(text);
    const Extended v = ScalePow10(d.digits.Value(), d.exponent);
    return {d.negative ? -v : v, d.valid};
}

float StrToSingle(std::string_view text) {
    const Decimal d = Parse(Trim(text));
    float f;
    if (!ShortcutSingle(d, f)) {
        const Extended v = ScalePow10(d.digits.Value(), d.exponent);
        // The rounding comes first: an invalid text with enough digits still overflows.
        f = (d.negative ? -v : v).ToSingle();
    }
    return d.valid ? f : 0.0f;
}

} // namespace vozedu
