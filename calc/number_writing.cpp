#include "calc/number_writing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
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

// c0..cn of MakeDigits into c, which has room for max(n, 18) + 1 characters, from the rounded
// a * 10^17 (below 2 * 10^18).
void WriteDigits(char* c, uint64_t scaled, int32_t n) {
    constexpr uint64_t kTenTo18 = 1000000000000000000u;
    uint64_t rest = scaled;
    c[0] = '0';
    if (rest >= kTenTo18) {
        rest -= kTenTo18;
        c[0] = '1';
    }
    // Below 10^18 now; its 18 digits follow the leading one, as two halves of nine whose digits
    // come out side by side in 32-bit steps rather than in one chain of 64-bit divisions.
    uint32_t high = static_cast<uint32_t>(rest / 1000000000u);
    uint32_t low = static_cast<uint32_t>(rest % 1000000000u);
    for (int i = 8; i >= 2; i -= 2, high /= 100, low /= 100) {
        std::memcpy(c + i, kDigitPairs + 2 * (high % 100), 2);
        std::memcpy(c + 9 + i, kDigitPairs + 2 * (low % 100), 2);
    }
    c[1] = static_cast<char>('0' + high);
    c[10] = static_cast<char>('0' + low);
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

// a * 10^17 is below 1.6 * 10^18 < 2^63, so the integer steps after its rounding are exact, as
// the extended ones are.
uint64_t ScaledDigits(Extended a) { return (a * Pow10Low[17]).RoundToUInt64(); }

void WriteDigits(char* c, Extended a, int32_t n) { WriteDigits(c, ScaledDigits(a), n); }

// A value of the fixed form taken apart: |x| = a * 10^q, and a * 10^17 rounded.
struct FixedDigits {
    int32_t q = 0;
    uint64_t scaled = 0;
};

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

void WriteFixed(TextBuffer& out, bool negative, FixedDigits d, int32_t width, int32_t decimals) {
    int32_t integerDigits = d.q + 1;
    char c[kCapacity];
    WriteDigits(c, d.scaled, integerDigits + decimals);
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
    WriteFixed(out, negative, {n.q, ScaledDigits(n.a)}, width, decimals);
}

// The fixed form's digits of a float, found with exact integers where they decide them.
//
// The extended path scales |x| by 10^-q in up to two roundings (by 10^k, then perhaps by 10
// more) and rounds a * 10^17 once more: three roundings of relative error 2^-64 each at most, so
// its a * 10^17 lies within 4 * 2^-64 of the exact |x| * 10^(17 - q) relative. With |x| = m 2^e,
// that exact value is m 5^(17-q) 2^(e+17-q): an integer shifted, whose bits below the point say
// how far it is from the half between two integers. Far enough, the extended value rounds to
// the same integer; too near, and where q or a scale decision could go either way, false.
bool ExactFixedDigits(float value, FixedDigits& out) {
    constexpr uint64_t kPow5[18] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                    9765625, 48828125, 244140625, 1220703125, 6103515625,
                                    30517578125, 152587890625, 762939453125};
    constexpr double kNearBelow = 1 - 0x1p-50;  // the rounding of a scaled value could reach the bound

    const uint32_t bits = std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu;
    const uint32_t field = bits >> 23;
    if (field == 0 || field == 0xFF) return false;  // zeros, subnormals, infinities, NaNs
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int32_t e = static_cast<int32_t>(field) - 150;
    const double a = std::abs(static_cast<double>(value));

    // The decimal exponent as NormaliseDecimal takes it out, step by step.
    int32_t q = 0;
    if (a >= 10) {
        q = ((static_cast<int32_t>(field) - 127) * kLog10Of2Times65536) >> 16;
        if (q > 17) return false;
        if (q > 0) {
            // a / 10^q lies in [1, 20); from 16 on it is scaled by 10 once more, to below 2.
            const double sixteen = 16 * Pow10Double[q];
            if (a >= sixteen) {
                if (q == 17 || a >= 20 * Pow10Double[q] * kNearBelow) return false;
                ++q;
            } else if (a >= sixteen * kNearBelow) {
                return false;
            }
        }
    }

    const uint64_t n0 = m * kPow5[17 - q];  // below 2^24 * 5^17 < 2^64
    const int32_t shift = e + 17 - q;
    if (shift >= 0) {
        // An integer below 2 * 10^18: the extended value is within 1/2 of it.
        out = {q, n0 << shift};
        return true;
    }
    if (shift <= -64) return false;
    const uint32_t down = static_cast<uint32_t>(-shift);
    const uint64_t fraction = n0 & ((uint64_t{1} << down) - 1);
    const uint64_t half = uint64_t{1} << (down - 1);
    // The extended error in units of the last bit: below 4 * 2^-64 * n0 = n0 / 2^62.
    const uint64_t margin = (n0 >> 62) + 1;
    const uint64_t distance = fraction > half ? fraction - half : half - fraction;
    if (distance < margin) return false;
    out = {q, (n0 >> down) + (fraction > half)};
    return true;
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

// The fixed form of 20 decimals of d, trimmed: with q <= 17 every digit that is not a padding
// zero is among the 19 of the rounded a * 10^17, so the text is made from them alone.
void AppendTrimmed(std::string& out, bool negative, FixedDigits d) {
    char c[20];
    WriteDigits(c, d.scaled, 18);
    const char* first = c[0] != '0' ? c : c + 1;
    const char* point = first + d.q + 1 + (c[0] != '0');
    const char* last = c + 19;
    while (last > point && last[-1] == '0') --last;
    if (negative) out += '-';
    out.append(first, point);
    if (last > point) {
        out += '.';
        out.append(point, last);
    }
}

void AppendSingleToStr(std::string& out, float value) {
    if (FixedDigits d; ExactFixedDigits(value, d)) [[likely]] return AppendTrimmed(out, std::signbit(value), d);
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
