#include "app/FigurePainter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <vector>

using namespace vozedu::fit;
using namespace vozedu::figure;

namespace {

QColor ColourOf(Ink ink) { return QColor::fromRgb(StyleOf(ink).rgb); }

QPen PenOf(Ink ink, bool dashed = true) {
    const InkStyle& s = StyleOf(ink);
    QPen pen(ColourOf(ink), s.width);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed && s.dash > 0) pen.setDashPattern({s.dash / s.width, s.dash / s.width});
    return pen;
}

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void PaintPoints(QPainter& p, const Figure& f, const Layout& l, bool outliers) {
    const Ink ink = outliers ? Ink::Outlier : Ink::Point;
    const double radius = StyleOf(ink).width;
    const View& v = l.view;
    const auto wanted = [&f, outliers](std::size_t i) {
        return (!f.outlier.empty() && f.outlier[i]) == outliers;
    };
    if (outliers) {
        p.setPen(QPen(ColourOf(ink), l.ringStroke));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(ColourOf(ink));
    }
    if (f.points.size() <= kDetailLimit) {
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            if (!wanted(i)) continue;
            p.drawEllipse(QPointF(v.PixelX(f.points[i].x), v.PixelY(f.points[i].y)), radius, radius);
        }
        return;
    }
    // One round dot per pixel reached, all in one call.
    PixelSet seen(l.plot);
    QPolygonF dots;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        if (!wanted(i)) continue;
        const double x = v.PixelX(f.points[i].x), y = v.PixelY(f.points[i].y);
        if (seen.Take(x, y)) dots << QPointF(std::floor(x) + 0.5, std::floor(y) + 0.5);
    }
    QPen pen(ColourOf(ink), 2 * radius);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPoints(dots);
}

void PaintWhiskers(QPainter& p, const Figure& f, const Layout& l) {
    const View& v = l.view;
    std::vector<QLineF> lines;
    lines.reserve(std::min(f.whiskers.size(), kDetailLimit));
    // Many whiskers: one per pixel of their outer end.
    PixelSet seen(l.plot);
    const bool thin = f.whiskers.size() > kDetailLimit;
    for (const Whisker& w : f.whiskers) {
        const QPointF to(v.PixelX(w.to.x), v.PixelY(w.to.y));
        if (thin && !seen.Take(to.x(), to.y())) continue;
        lines.emplace_back(QPointF(v.PixelX(w.from.x), v.PixelY(w.from.y)), to);
    }
    p.setPen(PenOf(Ink::Whisker));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PaintCross(QPainter& p, QPointF at, double arm) {
    p.drawLine(QPointF(at.x() - arm, at.y()), QPointF(at.x() + arm, at.y()));
    p.drawLine(QPointF(at.x(), at.y() - arm), QPointF(at.x(), at.y() + arm));
}

void PaintDrawing(QPainter& p, const Figure& f, const Layout& l) {
    const View& v = l.view;
    p.save();
    p.setClipRect(QRectF(l.plot.left, l.plot.top, l.plot.width, l.plot.height));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    for (const FigureCircle& c : f.circles) {
        p.setPen(PenOf(c.ink));
        const CircleOutline o = OutlineOf(c.circle, l);
        if (o.asCircle) {
            const double r = c.circle.r * v.scale;
            p.drawEllipse(QPointF(v.PixelX(c.circle.x), v.PixelY(c.circle.y)), r, r);
        } else if (!o.arc.empty()) {
            QPolygonF arc;
            for (const Point& q : o.arc) arc << QPointF(v.PixelX(q.x), v.PixelY(q.y));
            p.drawPolyline(arc);
        }
    }
    // A line through many points: beyond kDetailLimit a point only where it reaches another
    // pixel than the last one drawn.
    for (const Polyline& line : f.lines) {
        QPolygonF points;
        double lastX = NAN, lastY = NAN;
        for (const Point& q : line.points) {
            const QPointF at(v.PixelX(q.x), v.PixelY(q.y));
            if (line.points.size() > kDetailLimit && std::floor(at.x()) == lastX && std::floor(at.y()) == lastY) continue;
            lastX = std::floor(at.x());
            lastY = std::floor(at.y());
            points << at;
        }
        QPen pen = PenOf(line.ink);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        if (line.closed) {
            p.drawPolygon(points);
        } else {
            p.drawPolyline(points);
        }
    }
    PaintWhiskers(p, f, l);
    PaintPoints(p, f, l, false);
    PaintPoints(p, f, l, true);
    for (const Centre& c : f.centres) {
        p.setPen(PenOf(c.ink, false));
        PaintCross(p, QPointF(v.PixelX(c.at.x), v.PixelY(c.at.y)), l.crossArm);
    }
    p.restore();
}

void PaintAxes(QPainter& p, const Layout& l, const QFontMetricsF& metrics) {
    const PixelRect& r = l.plot;
    p.setPen(QPen(ColourOf(Ink::Frame), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r.left, r.top, r.width, r.height));
    for (const Tick& t : l.xTicks) {
        p.drawLine(QPointF(t.pixel, r.Bottom()), QPointF(t.pixel, r.Bottom() + l.tickLength));
    }
    for (const Tick& t : l.yTicks) {
        p.drawLine(QPointF(r.left, t.pixel), QPointF(r.left - l.tickLength, t.pixel));
    }
    p.setPen(ColourOf(Ink::Text));
    for (const Tick& t : l.xTicks) {
        const QString s = Utf8(t.label);
        p.drawText(QPointF(t.pixel - metrics.horizontalAdvance(s) / 2, l.xLabelBaseline), s);
    }
    for (const Tick& t : l.yTicks) {
        const QString s = Utf8(t.label);
        p.drawText(QPointF(l.yLabelRight - metrics.horizontalAdvance(s), t.pixel + l.middleToBaseline), s);
    }
}

void PaintLegend(QPainter& p, const Figure& f, const Layout& l, const QFontMetricsF& metrics) {
    const PixelRect& b = l.legend;
    p.setPen(QPen(ColourOf(Ink::Grid), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(b.left, b.top, b.width, b.height));
    p.setRenderHint(QPainter::Antialiasing, true);
    const double x0 = l.swatchLeft, x1 = l.swatchLeft + l.swatchWidth, xm = (x0 + x1) / 2;
    using S = LegendEntry::Swatch;
    for (std::size_t i = 0; i < f.legend.size(); ++i) {
        const LegendEntry& e = f.legend[i];
        const double y = l.legendBaselines[i] - l.middleToBaseline;
        const InkStyle& s = StyleOf(e.ink);
        switch (e.swatch) {
        case S::None: break;
        case S::Dot:
            p.setPen(Qt::NoPen);
            p.setBrush(ColourOf(e.ink));
            p.drawEllipse(QPointF(xm, y), s.width, s.width);
            break;
        case S::Ring:
            p.setPen(QPen(ColourOf(e.ink), l.ringStroke));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(xm, y), s.width, s.width);
            break;
        case S::Line:
        case S::Whisker:
            p.setPen(PenOf(e.ink));
            p.drawLine(QPointF(x0, y), QPointF(x1, y));
            break;
        case S::Cross:
            p.setPen(QPen(ColourOf(e.ink), StyleOf(Ink::Fit).width));
            PaintCross(p, QPointF(xm, y), l.crossArm);
            break;
        }
        p.setPen(ColourOf(Ink::Text));
        p.drawText(QPointF(l.legendTextLeft, l.legendBaselines[i]), Utf8(e.text));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    if (l.scaleBarLength == 0) return;  // a polar plot's lengths are not the input's
    p.setRenderHint(QPainter::Antialiasing, true);
    const double len = l.scaleBarLength * l.view.scale;
    const double y = l.scaleBarY;
    QPen bar(ColourOf(Ink::Text), l.scaleBarStroke);
    bar.setCapStyle(Qt::FlatCap);
    p.setPen(bar);
    p.drawLine(QPointF(l.scaleBarLeft, y), QPointF(l.scaleBarLeft + len, y));
    p.drawLine(QPointF(l.scaleBarLeft, y - l.scaleBarEnd), QPointF(l.scaleBarLeft, y + l.scaleBarEnd));
    p.drawLine(QPointF(l.scaleBarLeft + len, y - l.scaleBarEnd),
               QPointF(l.scaleBarLeft + len, y + l.scaleBarEnd));
    const QString label = Utf8(l.scaleBarLabel);
    p.drawText(QPointF(l.scaleBarLeft + len / 2 - metrics.horizontalAdvance(label) / 2,
                       l.scaleBarLabelBaseline),
               label);
    p.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

QFont FigureFont(double pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    return font;
}

TextWidthFn FigureTextWidth(const QFont& font) {
    return [metrics = QFontMetricsF(font)](std::string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
}

void PaintFigure(QPainter& p, const Figure& f, const Layout& l, const QFont& font) {
    p.save();
    p.setFont(font);
    const QFontMetricsF metrics(font);
    p.fillRect(QRectF(0, 0, l.width, l.height), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColourOf(Ink::Grid), 1));
    for (const Tick& t : l.xTicks) {
        p.drawLine(QPointF(t.pixel, l.plot.top), QPointF(t.pixel, l.plot.Bottom()));
    }
    for (const Tick& t : l.yTicks) {
        p.drawLine(QPointF(l.plot.left, t.pixel), QPointF(l.plot.Right(), t.pixel));
    }
    PaintDrawing(p, f, l);
    p.save();
    p.setClipRect(QRectF(l.plot.left, l.plot.top, l.plot.width, l.plot.height));
    p.setPen(ColourOf(Ink::Frame));
    for (const Label& label : f.labels) {
        const QString text = Utf8(label.text);
        p.drawText(QPointF(l.view.PixelX(label.at.x) - metrics.horizontalAdvance(text) / 2,
                           l.view.PixelY(label.at.y) + l.middleToBaseline),
                   text);
    }
    p.restore();
    PaintAxes(p, l, metrics);
    PaintLegend(p, f, l, metrics);
    if (!f.message.empty()) {
        p.setPen(ColourOf(Ink::Message));
        p.drawText(QPointF(l.messageX, l.messageY), Utf8(f.message));
    }
    p.restore();
}

void PaintMark(QPainter& p, QPointF at, const Layout& l) {
    const QRectF plot(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
    if (!plot.contains(at)) return;
    p.save();
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // Dark inside light, so that the ring shows on the points and on the white alike.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(at, 7.0, 7.0);
    p.setPen(QPen(QColor(0x7b, 0x1f, 0xa2), 2));
    p.drawEllipse(at, 7.0, 7.0);
    p.restore();
}

std::vector<Label> PlacedNames(const Figure& f, const Layout& l, const TextWidthFn& textWidth) {
    std::vector<Label> placed;
    if (f.names.size() != f.points.size() || f.polar) return placed;
    const View& v = l.view;
    std::vector<std::size_t> inPlot;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        if (l.plot.Contains(v.PixelX(f.points[i].x), v.PixelY(f.points[i].y))) {
            if (inPlot.size() == kMostNamed) return placed;
            inPlot.push_back(i);
        }
    }
    const double height = l.fontSize, gap = 3, dot = 4;
    const QRectF plot(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
    // The points themselves are kept clear, so that a name never hides a point.
    std::vector<QRectF> taken;
    for (const std::size_t i : inPlot) {
        taken.emplace_back(v.PixelX(f.points[i].x) - dot, v.PixelY(f.points[i].y) - dot, 2 * dot, 2 * dot);
    }
    for (std::size_t k = 0; k < inPlot.size(); ++k) {
        const std::size_t i = inPlot[k];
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
        for (const QPointF& c : centres) {
            const QRectF box(c.x() - w / 2, c.y() - height / 2, w, height);
            if (!plot.contains(box)) continue;
            bool free = true;
            for (std::size_t t = 0; t < taken.size() && free; ++t) free = t == k || !taken[t].intersects(box);
            if (!free) continue;
            taken.push_back(box);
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
        p.drawText(QPointF(l.view.PixelX(name.at.x) - metrics.horizontalAdvance(text) / 2,
                           l.view.PixelY(name.at.y) + l.middleToBaseline),
                   text);
    }
    p.restore();
}
