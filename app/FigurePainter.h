#pragma once
// The figure drawn with QPainter, from the same figure and layout as the SVG writer.

#include <QFont>
#include <QPointF>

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
