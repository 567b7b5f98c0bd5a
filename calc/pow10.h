#pragma once
// The powers of ten of the number reader and the number writer, and the one scaling by them.

#include <array>
#include <cstdint>

#include "calc/extended.h"

namespace vozedu {

// The extended values nearest to the exact powers of ten (exact up to 10^27).
extern const std::array<Extended, 32> Pow10Low;  // [i] = 10^i
extern const std::array<Extended, 16> Pow10Mid;  // [k] = 10^(32k), k = 1..15; [0] unused
extern const std::array<Extended, 10> Pow10High; // [j] = 10^(512j), j = 1..9; [0] unused

// The powers of ten that a double holds exactly, 10^0 to 10^22: the shortcuts of the reader and
// the writer scale and compare with them.
inline constexpr double Pow10Double[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// From this exponent on, and from its negative down, the tables are not consulted: the scaled
// value is an infinity or a zero whatever the digits were.
inline constexpr int32_t kPow10ScaleLimit = 5120;

// V * 10^E for a non-negative V, applying the factors low, middle, high: that order decides
// the last bit. A product beyond the extended range raises overflow.
Extended ScalePow10(Extended v, int32_t e);

} // namespace vozedu
