#include <cmath>
#include <vector>

#include "figure/canvas.h"

namespace vozedu::figure {

namespace {

void Drawing(Canvas& c, const Figure& f, const Layout& l) {
    const View& v = l.view;
    c.BeginDrawing();
    for (const FigureCircle& circle : f.circles) {
        const CircleOutline o = OutlineOf(circle.circle, l);
        if (o.asCircle) {
            c.DrawCircle(circle.circle, circle.ink);
        } else if (!o.arc.empty()) {
            c.DrawArc(o.arc, circle.ink);
        }
    }
    // A line through many points: beyond kDetailLimit a point only where it reaches another
    // pixel than the last one drawn, which keeps the line to the pixel.
    for (const Polyline& line : f.lines) {
        if (line.points.empty()) continue;
        const bool thin = line.points.size() > kDetailLimit;
        if (!thin) {
            c.DrawLine(line.points, line.ink, line.closed, false);
            continue;
        }
        std::vector<Point> kept;
        double lastX = NAN, lastY = NAN;
        for (const Point& p : line.points) {
            const double px = std::floor(v.PixelX(p.x)), py = std::floor(v.PixelY(p.y));
            if (px == lastX && py == lastY) continue;
            lastX = px;
            lastY = py;
            kept.push_back(p);
        }
        c.DrawLine(kept, line.ink, line.closed, true);
    }
    // Many whiskers: one per pixel of their outer end.
    if (!f.whiskers.empty()) {
        if (f.whiskers.size() <= kDetailLimit) {
            c.DrawWhiskers(f.whiskers, false);
        } else {
            PixelSet seen(l.plot);
            std::vector<Whisker> kept;
            for (const Whisker& w : f.whiskers)
                if (seen.Take(v.PixelX(w.to.x), v.PixelY(w.to.y))) kept.push_back(w);
            c.DrawWhiskers(kept, true);
        }
    }
    // The points, then the outliers over them; beyond kDetailLimit, one per pixel.
    const bool thin = f.points.size() > kDetailLimit;
    for (const bool outliers : {false, true}) {
        PixelSet seen(l.plot);
        std::vector<Point> kept;
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            if ((!f.outlier.empty() && f.outlier[i]) != outliers) continue;
            if (thin && !seen.Take(v.PixelX(f.points[i].x), v.PixelY(f.points[i].y))) continue;
            kept.push_back(f.points[i]);
        }
        c.DrawDots(kept, outliers, thin);
    }
    for (const Centre& centre : f.centres) c.DrawCross(centre.at, centre.ink);
    c.EndDrawing();
}

std::vector<TextAt> Labels(std::span<const Tick> ticks, bool xAxis, const Layout& l) {
    std::vector<TextAt> texts;
    for (const Tick& t : ticks)
        texts.push_back(xAxis ? TextAt{t.pixel, l.xLabelBaseline, t.label}
                              : TextAt{l.yLabelRight, t.pixel + l.middleToBaseline, t.label});
    return texts;
}

void Legend(Canvas& c, const Figure& f, const Layout& l) {
    c.LegendBox(l.legend);
    for (std::size_t i = 0; i < f.legend.size(); ++i) {
        const LegendEntry& e = f.legend[i];
        c.Swatch(e.swatch, e.ink, l.swatchLeft, l.swatchLeft + l.swatchWidth, l.legendBaselines[i] - l.middleToBaseline);
        c.Text({l.legendTextLeft, l.legendBaselines[i], e.text}, Ink::Text, Anchor::Start);
    }
    if (l.scaleBarLength == 0) return;  // a polar plot's lengths are not the input's
    const double length = l.scaleBarLength * l.view.scale;
    c.ScaleBar(l.scaleBarLeft, l.scaleBarY, length, l.scaleBarEnd);
    c.Text({l.scaleBarLeft + length / 2, l.scaleBarLabelBaseline, l.scaleBarLabel}, Ink::Text, Anchor::Middle);
}

} // namespace

void DrawFigure(Canvas& c, const Figure& f, const Layout& l) {
    c.Background();
    c.Grid(l.xTicks, l.yTicks);
    Drawing(c, f, l);
    if (!f.labels.empty()) {
        std::vector<TextAt> texts;
        for (const Label& label : f.labels)
            texts.push_back({l.view.PixelX(label.at.x), l.view.PixelY(label.at.y) + l.middleToBaseline, label.text});
        c.PlotTexts(texts);
    }
    c.Frame(l.xTicks, l.yTicks);
    c.Texts(Labels(l.xTicks, true, l), Anchor::Middle);
    c.Texts(Labels(l.yTicks, false, l), Anchor::End);
    Legend(c, f, l);
    if (!f.message.empty()) c.Text({l.messageX, l.messageY, f.message}, Ink::Message, Anchor::Start);
}

} // namespace vozedu::figure
