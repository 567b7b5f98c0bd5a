#pragma once
// Numbers written as text: the shortest digits that read back to the same double, the one form
// of a double that every report, the drawing line, JSON and the figures write. The text is the
// one std::to_chars writes; decimals of up to fifteen significant digits, which is what
// coordinates as typed are, take a quicker way to the same bytes.

#include <cstddef>
#include <string>

namespace vozedu::points {

// Room for one number written by WriteNumber: the longest shortest form is 24 characters
// ("-2.2250738585072014e-308").
inline constexpr size_t kNumberRoom = 32;

// The shortest text that reads back to the same double, fixed or with an exponent, whichever is
// shorter (fixed on a tie), as to_chars chooses; out has room for kNumberRoom bytes. Returns
// the end.
char* WriteNumber(char* out, double value);

// The same digits never with an exponent, since CAD command lines read none ("nan", "inf" and
// "-inf" as they are). Within [1e-7, 1e15) the text fits kNumberRoom; outside, an Extreme
// value, it may take up to kExtremeRoom (2^-1074 has 1074 decimals).
inline constexpr size_t kExtremeRoom = 1100;
bool Extreme(double value);
char* WritePlainNumber(char* out, double value);

// WriteNumber's text as a string.
std::string ShortestText(double value);

} // namespace vozedu::points
