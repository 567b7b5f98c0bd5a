#include "figure/nice_step.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace vozedu::figure {

namespace {

constexpr int kLowestPower = -307, kHighestPower = 308;

// Read from their decimals once, so that each is correctly rounded: std::pow need not be, and a
// step of 1e-300 must be the double that "1e-300" reads as.
const std::array<double, kHighestPower - kLowestPower + 1>& Powers() {
    static const auto table = [] {
        std::array<double, kHighestPower - kLowestPower + 1> t{};
        for (int e = kLowestPower; e <= kHighestPower; ++e) {
            const std::string text = "1e" + std::to_string(e);
            std::from_chars(text.data(), text.data() + text.size(), t[static_cast<std::size_t>(e - kLowestPower)]);
        }
        return t;
    }();
    return table;
}

bool Before(const Nice& a, const Nice& b) {
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.mantissa < b.mantissa;
}

} // namespace

double PowerOfTen(int e) {
    return Powers()[static_cast<std::size_t>(std::clamp(e, kLowestPower, kHighestPower) - kLowestPower)];
}

double Nice::Value() const {
    // Doubling and halving are exact in the normal range, so 2e and 5e are correctly rounded too.
    if (mantissa == 2) return 2 * PowerOfTen(exponent);
    if (mantissa == 5) return PowerOfTen(exponent + 1) / 2;
    return PowerOfTen(exponent);
}

Nice Nice::Next() const {
    if (!Before(*this, kLargestNice)) return kLargestNice;
    if (mantissa == 1) return {2, exponent};
    if (mantissa == 2) return {5, exponent};
    return {1, exponent + 1};
}

Nice NiceStep(double span, Rounding rounding) {
    if (!(span > kSmallestNice.Value())) return kSmallestNice;
    if (!(span < kLargestNice.Value())) return kLargestNice;
    // log10 may miss by one next to a power of ten: the answer is among the nine steps of the
    // decades about it, compared as doubles.
    const int e = static_cast<int>(std::floor(std::log10(span)));
    Nice best = rounding == Rounding::Up ? kLargestNice : kSmallestNice;
    for (int exponent = e - 1; exponent <= e + 1; ++exponent) {
        for (const int mantissa : {1, 2, 5}) {
            const Nice n{mantissa, exponent};
            if (Before(n, kSmallestNice) || Before(kLargestNice, n)) continue;
            const double v = n.Value();
            if (rounding == Rounding::Up ? v >= span && Before(n, best) : v <= span && Before(best, n)) best = n;
        }
    }
    return best;
}

} // namespace vozedu::figure
