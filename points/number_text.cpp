#include "points/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <utility>

#include "points/decimal.h"

namespace vozedu::points {

namespace {

constexpr uint64_t kTenTo[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000};

// m without its trailing zeros, and how many there were.
struct Stripped {
    uint64_t digits;
    int zeros;
};

Stripped WithoutTrailingZeros(uint64_t m) {
    int zeros = 0;
    for (const auto& [power, count] : {std::pair<uint64_t, int>{100000000, 8}, {10000, 4}, {100, 2}, {10, 1}})
        if (m % power == 0) {
            m /= power;
            zeros += count;
        }
    return {m, zeros};
}

// The shortest form of a value that is a decimal of at most fifteen significant digits, when
// that form is the fixed one; nullptr otherwise. Coordinates as typed are such decimals, and
// this is about twice as quick as to_chars on them.
//
// Why it is the same text: two decimals of at most fifteen significant digits lie further
// apart than the doubles round either of them, so when m 10^-k reads back to the value (the
// quotient below is exact, as both are exact doubles), m without its trailing zeros is the one
// shortest digit string, which to_chars then writes in fixed or scientific form, whichever is
// shorter, fixed on a tie. Only the fixed form is written here.
char* WriteShortFixed(char* out, double value) {
    char* const end = out + kNumberRoom;
    const double a = std::abs(value);
    if (!(a >= 1e-7 && a < 1e15)) return nullptr;
    // k makes m = a 10^k an integer of fifteen digits: the binary exponent times log10(2)
    // gives the decimal one, one less or (below 1) one more, when m has fourteen digits.
    const int binary = static_cast<int>(std::bit_cast<uint64_t>(a) >> 52) - 1023;
    int k = 14 - ((binary * 1233) >> 12);
    double scaled = a * reading::kExactPowersOfTen[k];
    if (scaled >= 1e15) scaled = a * reading::kExactPowersOfTen[--k];
    const auto m = static_cast<uint64_t>(scaled + 0.5);
    if (m >= 1000000000000000 || m < 10000000000000 || static_cast<double>(m) / reading::kExactPowersOfTen[k] != a)
        return nullptr;
    const auto [significantDigits, zeros] = WithoutTrailingZeros(m);
    const int significant = (m >= 100000000000000 ? 15 : 14) - zeros;
    const int fraction = std::max(k - zeros, 0);  // digits after the point
    const int whole = significant + zeros - k;     // before it; none or less for 0.000ddd
    const int fixedLength = std::max(whole, 1) + (fraction > 0 ? fraction + 1 : 0);
    const int scientificLength = significant + (significant > 1) + 4;  // d.ddde+XX
    // This also keeps fraction below 19, so that 10^fraction below fits in 64 bits.
    if (scientificLength < fixedLength) return nullptr;
    if (value < 0) *out++ = '-';
    // The whole part is a's own (a below 10^15 truncates exactly, and a decimal with a fraction
    // lies further from the next integer than a is from it). The fraction's digits are written
    // as those of 10^fraction + the fraction, whose leading 1 then becomes the point: that keeps
    // its leading zeros. Digits go straight to out; copied from a buffer just written, they
    // would wait for the stores to land.
    const auto integer = static_cast<uint64_t>(a);
    out = std::to_chars(out, end, integer).ptr;
    if (fraction == 0) return out;
    const uint64_t unit = kTenTo[fraction];
    char* const point = out;
    out = std::to_chars(out, end, unit + significantDigits - integer * unit).ptr;
    *point = '.';
    return out;
}

} // namespace

char* WriteNumber(char* out, double value) {
    if (char* end = WriteShortFixed(out, value)) return end;
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}

bool Extreme(double value) {
    const double a = std::abs(value);
    return a != 0 && !(a >= 1e-7 && a < 1e15);
}

char* WritePlainNumber(char* out, double value) {
    if (char* end = WriteShortFixed(out, value)) return end;
    if (!std::isfinite(value)) return std::to_chars(out, out + kNumberRoom, value).ptr;
    return std::to_chars(out, out + (Extreme(value) ? kExtremeRoom : kNumberRoom), value, std::chars_format::fixed).ptr;
}



std::string ShortestText(double value) {
    char buffer[kNumberRoom];
    return std::string(buffer, WriteNumber(buffer, value));
}

} // namespace vozedu::points
