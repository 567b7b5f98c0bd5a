#include "calc/number_writing.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <string_view>

#include "calc/pow10.h"
#include "calc/text_trim.h"

namespace vozedu {

namespace {

constexpr int32_t kMaxWidth = 255;
constexpr int32_t kMaxDecimals = 216;
constexpr int32_t kMaxFixedExponent = 35;
// 65536 times a slight underestimate of log10(2): a scaled value from 10 to 16 is not scaled
// again, which is what leaves the leading digit room to be 1 in MakeDigits.
constexpr int32_t kLog10Of2Times65536 = 19728;

// The digit string c0..cn of a fixed form has at most 37 + 216 characters (q <= 35 gives
// 36 integer digits, and one more for a leading carry), and a text at most kMaxWidth or the
// digits plus sign and point: 512 holds either.
constexpr size_t kCapacity = 512;
constexpr int32_t kMostIntegerDigits = kMaxFixedExponent + 2;
static_assert(kMostIntegerDigits + kMaxDecimals + 1 <= static_cast<int32_t>(kCapacity), "digit string");
static_assert(kMostIntegerDigits + kMaxDecimals + 2 <= static_cast<int32_t>(kCapacity), "fixed text");
static_assert(kMaxWidth <= static_cast<int32_t>(kCapacity), "padded text");

// A text built in place: numbers are written by the million, and heap traffic would dominate.
class TextBuffer {
public:
    void Put(char c) {
        assert(len_ < kCapacity);
        buf_[len_++] = c;
    }
    void Put(std::string_view s) {
        assert(s.size() <= kCapacity - len_);
        std::copy(s.begin(), s.end(), buf_.begin() + static_cast<long>(len_));
        len_ += s.size();
    }
    // The padding of the field; the text proper starts after it.
    void Blanks(int32_t count) {
        if (count <= 0) return;
        assert(static_cast<size_t>(count) <= kCapacity - len_);
        std::fill_n(buf_.begin() + static_cast<long>(len_), count, ' ');
        len_ += static_cast<size_t>(count);
        padding_ = len_;
    }
    std::string_view View() const { return {buf_.data(), len_}; }
    std::string_view Unpadded() const { return View().substr(padding_); }

private:
    std::array<char, kCapacity> buf_;
    size_t len_ = 0;
    size_t padding_ = 0;
};

// "00" to "99": two digits per division by a constant.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// c0..cn of MakeDigits into c, which has room for max(n, 18) + 1 characters.
void WriteDigits(char* c, Extended a, int32_t n) {
    // a * 10^17 is below 1.6 * 10^18 < 2^63, so the integer steps after its rounding are exact,
    // as the extended ones are.
    constexpr uint64_t kTenTo18 = 1000000000000000000u;
    uint64_t rest = (a * Pow10Low[17]).RoundToUInt64();
    c[0] = '0';
    if (rest >= kTenTo18) {
        rest -= kTenTo18;
        c[0] = '1';
    }
    // Below 10^18 now; its 18 digits follow the leading one.
    for (int i = 17; i >= 1; i -= 2, rest /= 100) std::memcpy(c + i, kDigitPairs + 2 * (rest % 100), 2);
    for (int32_t i = 19; i <= n; ++i) c[i] = '0';

    if (n < 18 && c[n + 1] >= '5') {
        for (int32_t i = n; i >= 0; --i) {
            if (c[i] != '9') {
                ++c[i];
                break;
            }
            c[i] = '0';
        }
    }
}

void WriteExponentForm(TextBuffer& out, bool negative, Normalised n, int32_t width) {
    const int32_t digitCount = std::clamp(width - 8, 2, 18);
    char c[20];
    WriteDigits(c, n.a, digitCount);
    // The digit below the last kept one is dropped, not rounded in.
    const bool carried = c[0] != '0';
    const char* mantissa = carried ? c : c + 1;
    const int32_t exponent = carried ? n.q + 1 : n.q;

    out.Blanks(width - (digitCount + 8));
    out.Put(negative ? '-' : ' ');
    out.Put(mantissa[0]);
    out.Put('.');
    out.Put(std::string_view(mantissa + 1, static_cast<size_t>(digitCount - 1)));
    out.Put('E');
    out.Put(exponent < 0 ? '-' : '+');
    // |exponent| < 4952: four digits always hold it.
    const int32_t magnitude = exponent < 0 ? -exponent : exponent;
    for (int32_t scale = 1000; scale >= 1; scale /= 10) out.Put(static_cast<char>('0' + magnitude / scale % 10));
}

void WriteExtended(TextBuffer& out, Extended x, int32_t width, int32_t decimals) {
    width = std::min(width, kMaxWidth);
    const bool negative = x.SignBit();
    if (!x.IsFinite()) {
        const std::string_view text = x.IsInf() ? (negative ? "-Inf" : "+Inf") : "Nan";
        out.Blanks(width - static_cast<int32_t>(text.size()));
        out.Put(text);
        return;
    }
    const Extended a = Abs(x);
    if (decimals < 0) return WriteExponentForm(out, negative, NormaliseDecimal(a), width);

    decimals = std::min(decimals, kMaxDecimals);
    Normalised n{0, a};
    if (!(a < Pow10Low[1])) {
        n = NormaliseDecimal(a);
        if (n.q > kMaxFixedExponent) return WriteExponentForm(out, negative, n, width);
    }
    int32_t integerDigits = n.q + 1;
    char c[kCapacity];
    WriteDigits(c, n.a, integerDigits + decimals);
    // A leading 1 from the digit string is one more integer digit; a leading 0 is skipped.
    const char* first = c + 1;
    if (c[0] != '0') {
        first = c;
        ++integerDigits;
    }
    const int32_t needed = integerDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
    out.Blanks(width - needed);
    if (negative) out.Put('-');
    out.Put(std::string_view(first, static_cast<size_t>(integerDigits)));
    if (decimals > 0) {
        out.Put('.');
        out.Put(std::string_view(first + integerDigits, static_cast<size_t>(decimals)));
    }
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
    std::string c(static_cast<size_t>(std::max(n, 18)) + 1, '0');
    WriteDigits(c.data(), a, n);
    c.resize(static_cast<size_t>(std::max(n, 0)) + 1);
    return c;
}

std::string ExtendedToStr(Extended x, int32_t width, int32_t decimals) {
    TextBuffer out;
    WriteExtended(out, x, width, decimals);
    return std::string(out.View());
}

void AppendSingleToStr(std::string& out, float value) {
    TextBuffer text;
    WriteExtended(text, Extended::FromSingle(value), 60, 20);
    // The field's only blanks are its padding, so trimming what follows it is all that is left.
    std::string_view s = Trim(text.Unpadded());
    if (s.find('.') != std::string_view::npos) {
        // The point stops the zeros: the integer part keeps its own.
        s = s.substr(0, s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    out.append(s);
}

std::string SingleToStr(float value) {
    std::string s;
    AppendSingleToStr(s, value);
    return s;
}

} // namespace vozedu
