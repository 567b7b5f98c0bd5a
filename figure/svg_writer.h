#pragma once
// A figure as a standalone SVG 1.1 document: plain UTF-8 text. The drawing itself sits in a group
// whose coordinates are the input's, y up, shifted by a round origin (named in the document's
// description) so that viewers with single-precision arithmetic still place grid coordinates to
// the pixel; every shifted coordinate is exact, so origin plus coordinate gives the input's
// double back.

#include <string>

#include "figure/figure.h"

namespace vozedu::figure {

std::string WriteSvg(const Figure& figure, const Layout& layout);

// The figure in its fitted view on a width by height canvas, text widths estimated.
std::string FigureSvg(const Figure& figure, double width = 900, double height = 640);

// The origin the SVG writer shifts by: zero, or a round number near the extent's middle, far
// enough from every point of the extent that point minus origin is exact.
Point SvgOrigin(const Box& extent);

} // namespace vozedu::figure
