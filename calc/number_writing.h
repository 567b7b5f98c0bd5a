#pragma once
// The report's one number text form: fixed notation with 20 decimals, trailing zeros removed,
// with digits taken from an 80-bit computation whose roundings show in the last places.

#include <cstdint>
#include <string>

#include "calc/extended.h"

namespace vozedu {

// A value taken apart into a decimal exponent and what is left of it.
struct Normalised {
    int32_t q = 0;  // decimal exponent taken out
    Extended a;     // the scaled value, in [1, 16) unless it is 0
};
Normalised NormaliseDecimal(Extended a);

// The n + 1 digit characters c0..cn of a in [0, 16): c0 is "0" or, when the rounding carried
// into it, "1"; c1..c18 are the digits of a * 10^17 rounded to an integer, and the places beyond
// them are "0". For n below 18 the digits are rounded at cn, half up.
std::string MakeDigits(Extended a, int32_t n);

// x as text in a field of width characters (at most 255), padded with blanks in front; a text
// longer than the field is not cut. decimals >= 0 is the fixed form with that many digits after
// the point (at most 216; none and no point for 0). The exponent form is used when decimals < 0,
// and also when the decimal exponent NormaliseDecimal takes out is above 35 (from about 10^36
// on), so that a fixed text has at most 37 integer digits; it has width - 8 mantissa digits (2 to 18), "-" or a blank for
// the sign and a four-digit exponent: " 1.32922799578491587E+0036". Infinities are "+Inf" and
// "-Inf", a NaN is "Nan".
std::string ExtendedToStr(Extended x, int32_t width, int32_t decimals);

// ExtendedToStr(value, 60, 20) without its padding and without the zeros at the end of the
// decimals, nor a point left bare: "0.5", "-0", "12345678", "1.32922799578491587E+0036".
std::string SingleToStr(float value);
// The same text appended to out: the drawing line writes two numbers per point.
void AppendSingleToStr(std::string& out, float value);

} // namespace vozedu
