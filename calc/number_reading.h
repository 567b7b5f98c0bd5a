#pragma once
// Reading the coordinate texts of an input line into 32-bit floats, exactly as the 80-bit
// reader rounds them, and the power-of-ten scaling that the number writer shares.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/extended.h"

namespace vozedu {

// The extended values nearest to the exact powers of ten (exact up to 10^27).
extern const std::array<Extended, 32> Pow10Low;  // [i] = 10^i
extern const std::array<Extended, 16> Pow10Mid;  // [k] = 10^(32k), k = 1..15; [0] unused
extern const std::array<Extended, 10> Pow10High; // [j] = 10^(512j), j = 1..9; [0] unused

// V * 10^E for a non-negative V, applying the factors low, middle, high: that order decides
// the last bit. A product beyond the extended range raises overflow.
Extended ScalePow10(Extended v, int32_t e);

// Piece n (from 1) of text cut at every delimiter; empty when there is no such piece.
std::string GetField(std::string_view text, int32_t n, char delimiter);

struct ReadResult {
    Extended value;
    bool valid = false;
};
ReadResult StrToExtended(std::string_view text);

// Raises "Floating point overflow" for a magnitude that a 32-bit float cannot hold, also when
// the text is not a number (the rounding comes before the validity test); otherwise any text
// that is not a number reads as +0.
float StrToSingle(std::string_view text);

// Removes every character of code 32 or less from both ends.
std::string_view Trim(std::string_view text);

} // namespace vozedu
