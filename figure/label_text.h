#pragma once
// How the figure writes the numbers it makes itself (not the input's): round steps and factors.

#include <string>

#include "figure/nice_step.h"

namespace vozedu::figure {

// v with that many decimals; "-0" as "0".
std::string FixedText(double v, int decimals);

// A multiple of a step as its axis, ring or scale bar labels it: with the step's decimals, or,
// where that would be a long row of zeros (below 1e-15, from 1e16 up), with an exponent and
// the digits down to the step's.
std::string MultipleText(double v, const Nice& step);

} // namespace vozedu::figure
