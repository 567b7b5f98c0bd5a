#pragma once
// What a figure is drawn on. DrawFigure walks the figure and its layout once, in one order, and
// makes every choice of what is drawn where: the outline of a circle too large to draw, one
// mark a pixel where there are many, the legend's swatches, the scale bar. A canvas only says
// how each mark is written: the SVG writer as text, the window with QPainter. So the window and
// the saved SVG cannot drift apart.

#include <span>
#include <string_view>

#include "figure/figure.h"

namespace vozedu::figure {

enum class Anchor { Start, Middle, End };

// A text at a canvas pixel: its baseline's start, middle or end as the anchor says.
struct TextAt {
    double x = 0, y = 0;
    std::string_view text;  // UTF-8
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // The whole canvas white; then lines across the plot through the ticks.
    virtual void Background() = 0;
    virtual void Grid(std::span<const Tick> xTicks, std::span<const Tick> yTicks) = 0;

    // Between these, marks in the input's coordinates, clipped to the plot area. Where thinned,
    // the marks were cut to one a pixel and need no more than a pixel's precision.
    virtual void BeginDrawing() = 0;
    virtual void DrawCircle(const Circle& c, Ink ink) = 0;
    virtual void DrawArc(std::span<const Point> arc, Ink ink) = 0;
    virtual void DrawLine(std::span<const Point> points, Ink ink, bool closed, bool thinned) = 0;
    virtual void DrawWhiskers(std::span<const Whisker> whiskers, bool thinned) = 0;
    // The points as discs, or the outliers as rings.
    virtual void DrawDots(std::span<const Point> at, bool rings, bool thinned) = 0;
    virtual void DrawCross(Point at, Ink ink) = 0;
    virtual void EndDrawing() = 0;

    // In canvas pixels: texts centred in the plot area and clipped to it; the plot's frame with
    // its tick marks; texts of the text ink on one anchor; the legend's box, a swatch from x0 to
    // x1 centred on y, a text in an ink, the scale bar of length pixels with end marks reaching
    // end above and below.
    virtual void PlotTexts(std::span<const TextAt> texts) = 0;
    virtual void Frame(std::span<const Tick> xTicks, std::span<const Tick> yTicks) = 0;
    virtual void Texts(std::span<const TextAt> texts, Anchor anchor) = 0;
    virtual void LegendBox(const PixelRect& box) = 0;
    virtual void Swatch(LegendEntry::Swatch swatch, Ink ink, double x0, double x1, double y) = 0;
    virtual void Text(const TextAt& text, Ink ink, Anchor anchor) = 0;
    virtual void ScaleBar(double left, double y, double length, double end) = 0;
};

// Draws figure on canvas where layout places it.
void DrawFigure(Canvas& canvas, const Figure& figure, const Layout& layout);

} // namespace vozedu::figure
