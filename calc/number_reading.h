#pragma once
// Reading the coordinate texts of an input line into 32-bit floats, exactly as the 80-bit
// reader rounds them.

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/extended.h"
#include "calc/pow10.h"
#include "calc/text_trim.h"

namespace vozedu {

// Piece n (from 1) of text cut at every delimiter; empty when there is no such piece.
std::string GetField(std::string_view text, int32_t n, char delimiter);
// The same piece as a view into text.
std::string_view FieldView(std::string_view text, int32_t n, char delimiter);

struct ReadResult {
    Extended value;
    bool valid = false;
};
ReadResult StrToExtended(std::string_view text);

// Raises "Floating point overflow" for a magnitude that a 32-bit float cannot hold, also when
// the text is not a number (the rounding comes before the validity test); otherwise any text
// that is not a number reads as +0.
float StrToSingle(std::string_view text);

} // namespace vozedu
