#include "calc/number_reading.h"

#include <algorithm>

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

ReadResult StrToExtended(std::string_view text) {
    Cursor in{text};
    Accumulator acc;
    auto invalid = [&] { return ReadResult{acc.Value(), false}; };

    while (in.Take(' ')) {}
    const bool negative = in.Take('-');
    if (!negative) in.Take('+');
    if (in.AtEnd()) return invalid();

    int64_t fractionDigits = 0;
    while (IsDigit(in.Peek())) acc.Add(text[in.pos++] - '0');
    if (in.Take('.')) {
        while (IsDigit(in.Peek())) {
            acc.Add(text[in.pos++] - '0');
            ++fractionDigits;
        }
    }
    // The exponent saturates far beyond the scaling limit, so X - F keeps its side of it
    // for any text that fits in memory.
    int64_t exponent = 0;
    if (in.Take('E') || in.Take('e')) {
        const bool negativeExponent = in.Take('-');
        if (!negativeExponent) in.Take('+');
        if (!IsDigit(in.Peek())) return invalid();
        while (IsDigit(in.Peek())) {
            exponent = std::min<int64_t>(exponent * 10 + (text[in.pos++] - '0'), int64_t{100000000000000000});
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (!in.AtEnd()) return invalid();

    const int64_t e = std::clamp<int64_t>(exponent - fractionDigits, -kPow10ScaleLimit, kPow10ScaleLimit);
    const Extended v = ScalePow10(acc.Value(), static_cast<int32_t>(e));
    return {negative ? -v : v, true};
}

float StrToSingle(std::string_view text) {
    const ReadResult r = StrToExtended(Trim(text));
    // The rounding comes first: an invalid text with enough digits still overflows.
    const float f = r.value.ToSingle();
    return r.valid ? f : 0.0f;
}

} // namespace vozedu
