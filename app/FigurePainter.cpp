/*
 * Renders a Figure with QPainter by handing DrawFigure a Canvas whose callbacks map world points
 * through the layout's view to pixels. PainterCanvas switches antialiasing off at Background.
 * BeginDrawing and EndDrawing bracket the curves and dots with a save, a clip to the plot and
 * antialiasing on. The free functions supply the font and the text-width measure that layout
 * needs, and they paint the marked ring. For names, PlacedNames chooses the positions and
 * PaintNames draws them, so a placement can be computed once and used by both the canvas and its
 * callers.
 */
#include "app/FigurePainter.h"
#include "app/utf8.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <span>
#include <vector>

#include "figure/canvas.h"

using namespace vozedu::fit;
using namespace vozedu::figure;

namespace {

// The colour comes from the ink's style rgb.
QColor ColourOf(Ink ink) { return QColor::fromRgb(StyleOf(ink).rgb); }

QPen PenOf(Ink ink, bool dashed = true) {
    const InkStyle& s = StyleOf(ink);
    QPen pen(ColourOf(ink), s.width);
    pen.setCapStyle(Qt::FlatCap);
    // Qt counts dash lengths in pen widths, so dividing by the width makes each dash and gap
    // s.dash pixels long: dash 6 at width 2 gives {3, 3}. A zero dash, or dashed false, draws
    // solid.
    if (dashed && s.dash > 0) pen.setDashPattern({s.dash / s.width, s.dash / s.width});
    return pen;
}

using vozedu::app::Utf8;

// Each arm reaches arm pixels from the centre, so the cross spans 2 * arm.
void PaintCross(QPainter& p, QPointF at, double arm) {
    p.drawLine(QPointF(at.x() - arm, at.y()), QPointF(at.x() + arm, at.y()));
    p.drawLine(QPointF(at.x(), at.y() - arm), QPointF(at.x(), at.y() + arm));
}

// The figure with QPainter: the drawing antialiased and clipped to the plot, the grid, frame and
// ticks on whole pixels.
class PainterCanvas final : public Canvas {
public:
    // Holds references to the painter and the layout, so it must not outlive them; PaintFigure
    // keeps it on its stack. metrics_ measures the text that is anchored.
    PainterCanvas(QPainter& p, const Layout& l, const QFont& font) : p_(p), l_(l), metrics_(font) {}

    void Background() override {
        p_.fillRect(QRectF(0, 0, l_.width, l_.height), Qt::white);
        // EndDrawing's restore returns to this unantialiased state.
        p_.setRenderHint(QPainter::Antialiasing, false);
    }

    void Grid(std::span<const Tick> xTicks, std::span<const Tick> yTicks) override {
        p_.setPen(QPen(ColourOf(Ink::Grid), 1));
        for (const Tick& t : xTicks) p_.drawLine(QPointF(t.pixel, l_.plot.top), QPointF(t.pixel, l_.plot.Bottom()));
        for (const Tick& t : yTicks) p_.drawLine(QPointF(l_.plot.left, t.pixel), QPointF(l_.plot.Right(), t.pixel));
    }

    void BeginDrawing() override {
        // Paired with the restore in EndDrawing, which undoes the clip, the hint and the brush.
        p_.save();
        p_.setClipRect(Plot());
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setBrush(Qt::NoBrush);
    }

    void DrawCircle(const Circle& c, Ink ink) override {
        p_.setPen(PenOf(ink));
        // The radius is converted from world units to pixels by the view's scale.
        const double r = c.r * l_.view.scale;
        p_.drawEllipse(At(c.x, c.y), r, r);
    }

    void DrawArc(std::span<const Point> arc, Ink ink) override {
        p_.setPen(PenOf(ink));
        p_.drawPolyline(Polygon(arc));
    }

    void DrawLine(std::span<const Point> line, Ink ink, bool closed, bool) override {
        QPen pen = PenOf(ink);
        pen.setJoinStyle(Qt::RoundJoin);
        p_.setPen(pen);
        const QPolygonF points = Polygon(line);
        if (closed) {
            p_.drawPolygon(points);
        } else {
            p_.drawPolyline(points);
        }
    }

    void DrawWhiskers(std::span<const Whisker> whiskers, bool) override {
        std::vector<QLineF> lines;
        lines.reserve(whiskers.size());
        for (const Whisker& w : whiskers) lines.emplace_back(At(w.from.x, w.from.y), At(w.to.x, w.to.y));
        p_.setPen(PenOf(Ink::Whisker));
        // All whiskers are drawn in one call with one pen.
        p_.drawLines(lines.data(), static_cast<int>(lines.size()));
    }

    void DrawDots(std::span<const Point> at, bool rings, bool thinned) override {
        // Rings use the outlier ink, drawn hollow; plain dots use the point ink, drawn filled. In
        // both cases the radius is the ink's width.
        const Ink ink = rings ? Ink::Outlier : Ink::Point;
        const double radius = StyleOf(ink).width;
        if (!thinned) {
            if (rings) {
                p_.setPen(QPen(ColourOf(ink), l_.ringStroke));
                p_.setBrush(Qt::NoBrush);
            } else {
                p_.setPen(Qt::NoPen);
                p_.setBrush(ColourOf(ink));
            }
            for (const Point& q : at) p_.drawEllipse(At(q.x, q.y), radius, radius);
            // The brush is reset so that later shapes stay unfilled.
            p_.setBrush(Qt::NoBrush);
            return;
        }
        // One round dot per pixel reached, all in one call.
        QPolygonF dots;
        for (const Point& q : at) {
            const QPointF a = At(q.x, q.y);
            // Each dot snaps to the centre of its pixel, so a point at (10.7, 3.2) draws at (10.5,
            // 3.5). Points in the same pixel coincide, and the round cap of width 2 * radius makes
            // each one a disc.
            dots << QPointF(std::floor(a.x()) + 0.5, std::floor(a.y()) + 0.5);
        }
        QPen pen(ColourOf(ink), 2 * radius);
        pen.setCapStyle(Qt::RoundCap);
        p_.setPen(pen);
        p_.drawPoints(dots);
    }

    void DrawCross(Point at, Ink ink) override {
        // A cross is always solid, even for an ink with a dash.
        p_.setPen(PenOf(ink, false));
        PaintCross(p_, At(at.x, at.y), l_.crossArm);
    }

    void EndDrawing() override { p_.restore(); }

    void PlotTexts(std::span<const TextAt> texts) override {
        p_.save();
        // Texts inside the plot are clipped to it and centred on their point.
        p_.setClipRect(Plot());
        p_.setPen(ColourOf(Ink::Frame));
        for (const TextAt& t : texts) Write(t, Anchor::Middle);
        p_.restore();
    }

    void Frame(std::span<const Tick> xTicks, std::span<const Tick> yTicks) override {
        const PixelRect& r = l_.plot;
        p_.setPen(QPen(ColourOf(Ink::Frame), 1));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(Plot());
        // Ticks point outward: x ticks below the bottom edge, y ticks left of the left edge.
        for (const Tick& t : xTicks) p_.drawLine(QPointF(t.pixel, r.Bottom()), QPointF(t.pixel, r.Bottom() + l_.tickLength));
        for (const Tick& t : yTicks) p_.drawLine(QPointF(r.left, t.pixel), QPointF(r.left - l_.tickLength, t.pixel));
    }

    void Texts(std::span<const TextAt> texts, Anchor anchor) override {
        p_.setPen(ColourOf(Ink::Text));
        for (const TextAt& t : texts) Write(t, anchor);
    }

    void LegendBox(const PixelRect& b) override {
        p_.setPen(QPen(ColourOf(Ink::Grid), 1));
        p_.setBrush(Qt::white);
        p_.drawRect(QRectF(b.left, b.top, b.width, b.height));
        p_.setBrush(Qt::NoBrush);
    }

    void Swatch(LegendEntry::Swatch swatch, Ink ink, double x0, double x1, double y) override {
        using S = LegendEntry::Swatch;
        const double xm = (x0 + x1) / 2;
        const InkStyle& s = StyleOf(ink);
        // The save keeps this swatch's hint, pen and brush from reaching later legend entries.
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        switch (swatch) {
        case S::None: break;
        case S::Dot:
            p_.setPen(Qt::NoPen);
            p_.setBrush(ColourOf(ink));
            p_.drawEllipse(QPointF(xm, y), s.width, s.width);
            break;
        case S::Ring:
            p_.setPen(QPen(ColourOf(ink), l_.ringStroke));
            p_.setBrush(Qt::NoBrush);
            p_.drawEllipse(QPointF(xm, y), s.width, s.width);
            break;
        case S::Line:
        case S::Whisker:
            p_.setPen(PenOf(ink));
            p_.drawLine(QPointF(x0, y), QPointF(x1, y));
            break;
        case S::Cross:
            // The colour comes from the given ink, but the stroke width comes from the fit ink.
            p_.setPen(QPen(ColourOf(ink), StyleOf(Ink::Fit).width));
            PaintCross(p_, QPointF(xm, y), l_.crossArm);
            break;
        }
        p_.restore();
    }

    void Text(const TextAt& t, Ink ink, Anchor anchor) override {
        p_.setPen(ColourOf(ink));
        Write(t, anchor);
    }

    void ScaleBar(double left, double y, double length, double end) override {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        QPen bar(ColourOf(Ink::Text), l_.scaleBarStroke);
        // Flat caps make the bar end exactly at left and left + length; each end mark reaches end
        // pixels above and below.
        bar.setCapStyle(Qt::FlatCap);
        p_.setPen(bar);
        p_.drawLine(QPointF(left, y), QPointF(left + length, y));
        p_.drawLine(QPointF(left, y - end), QPointF(left, y + end));
        p_.drawLine(QPointF(left + length, y - end), QPointF(left + length, y + end));
        p_.restore();
    }

private:
    QRectF Plot() const { return QRectF(l_.plot.left, l_.plot.top, l_.plot.width, l_.plot.height); }
    QPointF At(double x, double y) const { return QPointF(l_.view.PixelX(x), l_.view.PixelY(y)); }
    QPolygonF Polygon(std::span<const Point> points) const {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(points.size()));
        for (const Point& q : points) polygon << At(q.x, q.y);
        return polygon;
    }
    void Write(const TextAt& t, Anchor anchor) {
        const QString s = Utf8(t.text);
        // Start puts x at the left edge, Middle centres the text on x, and any other anchor ends
        // the text at x. A 40-pixel text at x 100 starts at 100, 80 or 60.
        const double width = anchor == Anchor::Start ? 0 : metrics_.horizontalAdvance(s);
        p_.drawText(QPointF(t.x - (anchor == Anchor::Middle ? width / 2 : width), t.y), s);
    }

    QPainter& p_;
    const Layout& l_;
    const QFontMetricsF metrics_;
};

} // namespace

QFont FigureFont(double pixelSize) {
    // The style hint picks a sans-serif font where DejaVu Sans is missing. The pixel size is
    // rounded, so 11.5 gives 12.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    return font;
}

TextWidthFn FigureTextWidth(const QFont& font) {
    // The metrics are captured by value, so the function does not depend on the lifetime of font.
    return [metrics = QFontMetricsF(font)](std::string_view text) {
        return metrics.horizontalAdvance(Utf8(text));
    };
}

void PaintFigure(QPainter& p, const Figure& f, const Layout& l, const QFont& font) {
    // The save keeps the font and whatever the canvas sets from reaching the names and the mark
    // drawn afterwards.
    p.save();
    p.setFont(font);
    PainterCanvas canvas(p, l, font);
    DrawFigure(canvas, f, l);
    p.restore();
}

void PaintMark(QPainter& p, QPointF at, const Layout& l) {
    const QRectF plot(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
    // A marked point outside the plot gets no ring.
    if (!plot.contains(at)) return;
    p.save();
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // Dark inside light, so that the ring shows on the points and on the white alike.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(at, 7.0, 7.0);
    // The 2-pixel coloured ring sits over the 4-pixel white one, leaving a pixel of white on each
    // side.
    p.setPen(QPen(QColor(0x7b, 0x1f, 0xa2), 2));
    p.drawEllipse(at, 7.0, 7.0);
    p.restore();
}

std::vector<Label> PlacedNames(const Figure& f, const Layout& l, const TextWidthFn& textWidth) {
    std::vector<Label> placed;
    // Names are placed only when there is one per point and the figure is not polar.
    if (f.names.size() != f.points.size() || f.polar) return placed;
    const View& v = l.view;
    std::vector<std::size_t> inPlot;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        if (l.plot.Contains(v.PixelX(f.points[i].x), v.PixelY(f.points[i].y))) {
            // If more than kMostNamed points fall inside the plot, no name is placed at all.
            if (inPlot.size() == kMostNamed) return placed;
            inPlot.push_back(i);
        }
    }
    // Pixel sizes: a name box is one font size high, and dot is the half-width of the square kept
    // clear around each point.
    const double height = l.fontSize, gap = 3, dot = 4;
    const QRectF plot(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
    // The points themselves are kept clear, so that a name never hides a point.
    std::vector<QRectF> taken;
    for (const std::size_t i : inPlot) {
        // The first inPlot.size() boxes are the points, in inPlot order, so box k is the point
        // being named, and the test skips it.
        taken.emplace_back(v.PixelX(f.points[i].x) - dot, v.PixelY(f.points[i].y) - dot, 2 * dot, 2 * dot);
    }
    for (std::size_t k = 0; k < inPlot.size(); ++k) {
        const std::size_t i = inPlot[k];
        // An empty name takes no place.
        if (f.names[i].empty()) continue;
        const double w = textWidth(f.names[i]), x = v.PixelX(f.points[i].x), y = v.PixelY(f.points[i].y);
        // Right, above right, above, above left, left, below left, below, below right.
        const QPointF centres[] = {
            {x + dot + gap + w / 2, y},
            {x + dot + w / 2, y - dot - height / 2},
            {x, y - dot - gap - height / 2},
            {x - dot - w / 2, y - dot - height / 2},
            {x - dot - gap - w / 2, y},
            {x - dot - w / 2, y + dot + height / 2},
            {x, y + dot + gap + height / 2},
            {x + dot + w / 2, y + dot + height / 2},
        };
        // The first of the eight positions that lies inside the plot and overlaps no box taken so
        // far wins. Earlier points choose first, and a name with no free position is dropped.
        for (const QPointF& c : centres) {
            const QRectF box(c.x() - w / 2, c.y() - height / 2, w, height);
            if (!plot.contains(box)) continue;
            bool free = true;
            for (std::size_t t = 0; t < taken.size() && free; ++t) free = t == k || !taken[t].intersects(box);
            if (!free) continue;
            taken.push_back(box);
            // The label keeps the world position of its box centre, which PaintNames maps back
            // through the view.
            placed.push_back({v.WorldAt(c.x(), c.y()), f.names[i]});
            break;
        }
    }
    return placed;
}

void PaintNames(QPainter& p, const std::vector<Label>& names, const Layout& l, const QFont& font) {
    p.save();
    p.setFont(font);
    p.setPen(ColourOf(Ink::Text));
    const QFontMetricsF metrics(font);
    for (const Label& name : names) {
        const QString text = Utf8(name.text);
        // The text is centred on the label's x, and middleToBaseline moves it from the box's
        // middle to the baseline.
        p.drawText(QPointF(l.view.PixelX(name.at.x) - metrics.horizontalAdvance(text) / 2,
                           l.view.PixelY(name.at.y) + l.middleToBaseline),
                   text);
    }
    p.restore();
}
