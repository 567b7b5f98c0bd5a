#pragma once
// The report's one number text form: fixed notation with 20 decimals, trailing zeros removed,
// with digits taken from an 80-bit computation whose roundings show in the last places.

#include <cstdint>
#include <string>

#include "calc/extended.h"

namespace vozedu {

struct Normalised {
    int32_t q = 0;  // decimal exponent taken out
    Extended a;     // the scaled value, in [1, 16) unless it is 0
};
Normalised NormaliseDecimal(Extended a);

// The n + 1 digit characters c0..cn of a in [0, 16).
std::string MakeDigits(Extended a, int32_t n);

std::string ExtendedToStr(Extended x, int32_t width, int32_t decimals);

std::string SingleToStr(float value);
// The same text appended to out: the drawing line writes two numbers per point.
void AppendSingleToStr(std::string& out, float value);

} // namespace vozedu
