#pragma once
// The figure drawn with QPainter, from the same figure and layout as the SVG writer.

#include <QFont>
#include <QPointF>

#include <cstddef>
#include <vector>

#include "figure/figure.h"

class QPainter;

// The font of the figure's text at the layout's size.
QFont FigureFont(double pixelSize);

// Text widths measured in font.
vozedu::figure::TextWidthFn FigureTextWidth(const QFont& font);

// Draws figure where layout places it, on a canvas of the layout's size. Beyond a few thousand,
// points and whiskers are drawn once per pixel they reach, so that 10^5 points on a few hundred
// pixels cost a few hundred marks.
void PaintFigure(QPainter& painter, const vozedu::figure::Figure& figure,
                 const vozedu::figure::Layout& layout, const QFont& font);

// The mark of the picked point (the table's current row) at canvas pixel at: a ring round it.
void PaintMark(QPainter& painter, QPointF at, const vozedu::figure::Layout& layout);

// Where the names of the points are written in the layout, each text centred on its place, in
// the input's coordinates: beside its point, in the first of eight places round it that covers
// no name placed before, no other point near it and nothing outside the plot; a name without such
// a place is left out. Points beyond a few hundred in the plot are too dense to name: none.
std::vector<vozedu::figure::Label> PlacedNames(const vozedu::figure::Figure& figure,
                                               const vozedu::figure::Layout& layout,
                                               const vozedu::figure::TextWidthFn& textWidth);
inline constexpr std::size_t kMostNamed = 400;
// Draws the names where PlacedNames put them.
void PaintNames(QPainter& painter, const std::vector<vozedu::figure::Label>& names,
                const vozedu::figure::Layout& layout, const QFont& font);
