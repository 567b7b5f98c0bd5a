#include "figure/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vozedu::figure {

namespace {

// Canvas positions to a hundredth of a pixel, no trailing zeros.
std::string Px(double v) {
    std::array<char, 64> buffer{};
    const double rounded = std::round(v * 100) / 100;
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                 rounded == 0 ? 0.0 : rounded);
    return std::string(buffer.data(), r.ptr);
}

std::string Colour(Ink ink) {
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "#%06x", StyleOf(ink).rgb & 0xffffffu);
    return buffer.data();
}

// Appends without the temporaries of a chain of +.
template <class... Parts>
void Cat(std::string& s, const Parts&... parts) {
    (s.append(parts), ...);
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

class Writer {
public:
    Writer(const Figure& f, const Layout& l) : f_(f), l_(l), origin_(SvgOrigin(f.extent)) {}

    std::string Document() {
        const std::string w = Px(l_.width), h = Px(l_.height);
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w +
                "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"" +
                Px(l_.fontSize) + "\">\n";
        out_ += "<title>Vozedu – figur</title>\n";
        out_ += "<desc>Ritningens grupp har indatans koordinater med y uppåt, minus origo x = " +
                ShortestText(origin_.x) + ", y = " + ShortestText(origin_.y) + ".</desc>\n";
        out_ += "<defs><clipPath id=\"plot-area\"><rect x=\"" + Px(l_.plot.left) + "\" y=\"" +
                Px(l_.plot.top) + "\" width=\"" + Px(l_.plot.width) + "\" height=\"" +
                Px(l_.plot.height) + "\"/></clipPath></defs>\n";
        out_ += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
        Grid();
        Drawing();
        Labels();
        Axes();
        Legend();
        if (!f_.message.empty()) {
            out_ += "<text x=\"" + Px(l_.messageX) + "\" y=\"" + Px(l_.messageY) + "\" fill=\"" +
                    Colour(Ink::Message) + "\">" + Escaped(f_.message) + "</text>\n";
        }
        out_ += "</svg>\n";
        return std::move(out_);
    }

private:
    // Coordinates inside the drawing's group: the input's, minus the origin.
    std::string U(double x) const { return ShortestText(x - origin_.x); }
    std::string V(double y) const { return ShortestText(y - origin_.y); }
    // A coordinate that the figure made, not the input, to a hundredth of a pixel: where marks
    // are thinned to one a pixel, digits beyond that only make the file larger.
    std::string Near(double v, double origin) const {
        const int decimals = std::max(0, static_cast<int>(std::ceil(std::log10(100 * l_.view.scale))));
        std::array<char, 400> buffer{};
        const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v - origin, std::chars_format::fixed, decimals);
        return r.ec == std::errc{} ? std::string(buffer.data(), r.ptr) : ShortestText(v - origin);
    }

    // A length in pixels as a length in the group.
    std::string Units(double pixels) const { return ShortestText(pixels / l_.view.scale); }

    // A centre's cross is solid whatever its circle's dash.
    std::string Stroke(Ink ink, bool dashed = true) const {
        const InkStyle& s = StyleOf(ink);
        std::string a = " stroke=\"" + Colour(ink) + "\" stroke-width=\"" + Units(s.width) + "\"";
        if (dashed && s.dash > 0) a += " stroke-dasharray=\"" + Units(s.dash) + " " + Units(s.dash) + "\"";
        return a;
    }

    void Grid() {
        std::string d;
        for (const Tick& t : l_.xTicks) {
            Cat(d, "M", Px(t.pixel), " ", Px(l_.plot.top), "V", Px(l_.plot.Bottom()));
        }
        for (const Tick& t : l_.yTicks) {
            Cat(d, "M", Px(l_.plot.left), " ", Px(t.pixel), "H", Px(l_.plot.Right()));
        }
        if (!d.empty()) {
            out_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + Colour(Ink::Grid) +
                    "\" stroke-width=\"1\"/>\n";
        }
    }

    void Drawing() {
        const View& v = l_.view;
        out_ += "<g clip-path=\"url(#plot-area)\">\n<g transform=\"matrix(" +
                ShortestText(v.scale) + " 0 0 " + ShortestText(-v.scale) + " " +
                ShortestText(v.PixelX(origin_.x)) + " " + ShortestText(v.PixelY(origin_.y)) +
                ")\" fill=\"none\">\n";
        for (const FigureCircle& c : f_.circles) {
            const CircleOutline o = OutlineOf(c.circle, l_);
            if (o.asCircle) {
                out_ += "<circle cx=\"" + U(c.circle.x) + "\" cy=\"" + V(c.circle.y) + "\" r=\"" +
                        ShortestText(c.circle.r) + "\"" + Stroke(c.ink) + "/>\n";
            } else if (!o.arc.empty()) {
                out_ += "<polyline points=\"";
                for (const Point& p : o.arc) Cat(out_, U(p.x), ",", V(p.y), " ");
                out_.back() = '"';
                out_ += Stroke(c.ink) + "/>\n";
            }
        }
        for (const Polyline& line : f_.lines) Line(line);
        if (!f_.whiskers.empty()) {
            // Many whiskers: one per pixel of their outer end.
            PixelSet seen(l_.plot);
            const bool thin = f_.whiskers.size() > kDetailLimit;
            out_ += "<path d=\"";
            for (const Whisker& w : f_.whiskers) {
                if (!thin) {
                    Cat(out_, "M", U(w.from.x), " ", V(w.from.y), "L", U(w.to.x), " ", V(w.to.y));
                } else if (seen.Take(v.PixelX(w.to.x), v.PixelY(w.to.y))) {
                    Cat(out_, "M", Near(w.from.x, origin_.x), " ", Near(w.from.y, origin_.y), "L", Near(w.to.x, origin_.x), " ",
                        Near(w.to.y, origin_.y));
                }
            }
            out_ += "\"" + Stroke(Ink::Whisker) + "/>\n";
        }
        Points(false);
        Points(true);
        for (const Centre& c : f_.centres) {
            const double arm = l_.crossArm / v.scale;
            const std::string across = Units(2 * l_.crossArm);
            out_ += "<path d=\"M" + ShortestText(c.at.x - origin_.x - arm) + " " + V(c.at.y) + "h" +
                    across + "M" + U(c.at.x) + " " + ShortestText(c.at.y - origin_.y - arm) + "v" +
                    across + "\"" + Stroke(c.ink, false) + "/>\n";
        }
        out_ += "</g>\n</g>\n";
    }

    // A line through many points: beyond kDetailLimit a point only where it reaches another
    // pixel than the last one drawn, which keeps the line to the pixel.
    void Line(const Polyline& line) {
        if (line.points.empty()) return;
        const View& v = l_.view;
        const bool thin = line.points.size() > kDetailLimit;
        double lastX = NAN, lastY = NAN;
        std::string points;
        for (const Point& p : line.points) {
            const double px = std::floor(v.PixelX(p.x)), py = std::floor(v.PixelY(p.y));
            if (thin && px == lastX && py == lastY) continue;
            lastX = px;
            lastY = py;
            if (thin) {
                Cat(points, Near(p.x, origin_.x), ",", Near(p.y, origin_.y), " ");
            } else {
                Cat(points, U(p.x), ",", V(p.y), " ");
            }
        }
        points.pop_back();
        Cat(out_, line.closed ? "<polygon" : "<polyline", " points=\"", points, "\"", Stroke(line.ink),
            " stroke-linejoin=\"round\"/>\n");
    }

    // The points as discs, or the outliers as rings; beyond kDetailLimit, one per pixel.
    void Points(bool outliers) {
        const Ink ink = outliers ? Ink::Outlier : Ink::Point;
        std::string body;
        const std::string r = Units(StyleOf(ink).width);
        const bool thin = f_.points.size() > kDetailLimit;
        PixelSet seen(l_.plot);
        for (std::size_t i = 0; i < f_.points.size(); ++i) {
            const bool isOutlier = !f_.outlier.empty() && f_.outlier[i];
            if (isOutlier != outliers) continue;
            if (thin && !seen.Take(l_.view.PixelX(f_.points[i].x), l_.view.PixelY(f_.points[i].y))) continue;
            Cat(body, "<circle cx=\"", U(f_.points[i].x), "\" cy=\"", V(f_.points[i].y), "\" r=\"", r,
                "\"/>\n");
        }
        if (body.empty()) return;
        out_ += outliers ? "<g fill=\"none\" stroke=\"" + Colour(ink) + "\" stroke-width=\"" +
                               Units(l_.ringStroke) + "\">\n"
                         : "<g fill=\"" + Colour(ink) + "\" stroke=\"none\">\n";
        out_ += body + "</g>\n";
    }

    void Axes() {
        const PixelRect& p = l_.plot;
        out_ += "<rect x=\"" + Px(p.left) + "\" y=\"" + Px(p.top) + "\" width=\"" + Px(p.width) +
                "\" height=\"" + Px(p.height) + "\" fill=\"none\" stroke=\"" + Colour(Ink::Frame) +
                "\" stroke-width=\"1\"/>\n";
        std::string d;
        for (const Tick& t : l_.xTicks) {
            Cat(d, "M", Px(t.pixel), " ", Px(p.Bottom()), "v", Px(l_.tickLength));
        }
        for (const Tick& t : l_.yTicks) {
            Cat(d, "M", Px(p.left), " ", Px(t.pixel), "h", Px(-l_.tickLength));
        }
        if (!d.empty()) {
            out_ += "<path d=\"" + d + "\" stroke=\"" + Colour(Ink::Frame) + "\" stroke-width=\"1\"/>\n";
        }
        out_ += "<g fill=\"" + Colour(Ink::Text) + "\" text-anchor=\"middle\">\n";
        for (const Tick& t : l_.xTicks) Text(t.pixel, l_.xLabelBaseline, t.label);
        out_ += "</g>\n<g fill=\"" + Colour(Ink::Text) + "\" text-anchor=\"end\">\n";
        for (const Tick& t : l_.yTicks) Text(l_.yLabelRight, t.pixel + l_.middleToBaseline, t.label);
        out_ += "</g>\n";
    }

    // Texts in the drawing, centred on their points, in the plot area only.
    void Labels() {
        if (f_.labels.empty()) return;
        out_ += "<g clip-path=\"url(#plot-area)\" fill=\"" + Colour(Ink::Frame) + "\" text-anchor=\"middle\">\n";
        for (const Label& label : f_.labels)
            Text(l_.view.PixelX(label.at.x), l_.view.PixelY(label.at.y) + l_.middleToBaseline, label.text);
        out_ += "</g>\n";
    }

    void Text(double x, double y, std::string_view text) {
        out_ += "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\">" + Escaped(text) + "</text>\n";
    }

    void Legend() {
        const PixelRect& b = l_.legend;
        out_ += "<rect x=\"" + Px(b.left) + "\" y=\"" + Px(b.top) + "\" width=\"" + Px(b.width) +
                "\" height=\"" + Px(b.height) + "\" fill=\"#ffffff\" stroke=\"" +
                Colour(Ink::Grid) + "\" stroke-width=\"1\"/>\n";
        using S = LegendEntry::Swatch;
        const double x0 = l_.swatchLeft, x1 = l_.swatchLeft + l_.swatchWidth;
        const double xm = (x0 + x1) / 2;
        for (std::size_t i = 0; i < f_.legend.size(); ++i) {
            const LegendEntry& e = f_.legend[i];
            const double y = l_.legendBaselines[i] - l_.middleToBaseline;
            const InkStyle& s = StyleOf(e.ink);
            const std::string colour = Colour(e.ink);
            switch (e.swatch) {
            case S::None: break;
            case S::Dot:
                out_ += "<circle cx=\"" + Px(xm) + "\" cy=\"" + Px(y) + "\" r=\"" + Px(s.width) +
                        "\" fill=\"" + colour + "\"/>\n";
                break;
            case S::Ring:
                out_ += "<circle cx=\"" + Px(xm) + "\" cy=\"" + Px(y) + "\" r=\"" + Px(s.width) +
                        "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + Px(l_.ringStroke) + "\"/>\n";
                break;
            case S::Line:
            case S::Whisker:
                out_ += "<path d=\"M" + Px(x0) + " " + Px(y) + "H" + Px(x1) + "\" stroke=\"" +
                        colour + "\" stroke-width=\"" + Px(s.width) + "\"" +
                        (s.dash > 0 ? " stroke-dasharray=\"" + Px(s.dash) + " " + Px(s.dash) + "\""
                                    : std::string()) +
                        "/>\n";
                break;
            case S::Cross:
                out_ += "<path d=\"M" + Px(xm - l_.crossArm) + " " + Px(y) + "h" +
                        Px(2 * l_.crossArm) + "M" + Px(xm) + " " + Px(y - l_.crossArm) + "v" +
                        Px(2 * l_.crossArm) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
                        Px(StyleOf(Ink::Fit).width) + "\"/>\n";
                break;
            }
            out_ += "<text x=\"" + Px(l_.legendTextLeft) + "\" y=\"" + Px(l_.legendBaselines[i]) +
                    "\" fill=\"" + Colour(Ink::Text) + "\">" +
                    Escaped(e.text) + "</text>\n";
        }
        if (l_.scaleBarLength == 0) return;
        const double len = l_.scaleBarLength * l_.view.scale;
        const double y = l_.scaleBarY;
        const std::string end = Px(2 * l_.scaleBarEnd);
        out_ += "<path d=\"M" + Px(l_.scaleBarLeft) + " " + Px(y - l_.scaleBarEnd) + "v" + end +
                "M" + Px(l_.scaleBarLeft) + " " + Px(y) + "h" + Px(len) + "M" +
                Px(l_.scaleBarLeft + len) + " " + Px(y - l_.scaleBarEnd) + "v" + end +
                "\" stroke=\"" + Colour(Ink::Text) + "\" stroke-width=\"" + Px(l_.scaleBarStroke) +
                "\"/>\n";
        out_ += "<text x=\"" + Px(l_.scaleBarLeft + len / 2) + "\" y=\"" +
                Px(l_.scaleBarLabelBaseline) + "\" text-anchor=\"middle\" fill=\"" +
                Colour(Ink::Text) + "\">" + Escaped(l_.scaleBarLabel) + "</text>\n";
    }

    const Figure& f_;
    const Layout& l_;
    const Point origin_;
    std::string out_;
};

} // namespace

Point SvgOrigin(const Box& extent) {
    const double size = std::max(extent.Width(), extent.Height());
    const auto axis = [size](double lo, double hi) {
        if (!(size > 0) || !std::isfinite(size) || !std::isfinite(lo) || !std::isfinite(hi)) return 0.0;
        const int e = static_cast<int>(std::ceil(std::log10(size)));
        const double mid = lo + (hi - lo) / 2;
        const double o = e >= 0 ? std::round(mid / std::pow(10.0, e)) * std::pow(10.0, e)
                                : std::round(mid * std::pow(10.0, -e)) / std::pow(10.0, -e);
        // Within the extent a point differs from o by less than six sizes, so with o at least
        // twelve sizes from zero, o / 2 <= x <= 2 o holds and x - o is exact (Sterbenz).
        return std::abs(o) >= 12 * size ? o : 0.0;
    };
    return {axis(extent.xmin, extent.xmax), axis(extent.ymin, extent.ymax)};
}

std::string WriteSvg(const Figure& figure, const Layout& layout) {
    return Writer(figure, layout).Document();
}

std::string FigureSvg(const Figure& figure, double width, double height) {
    const double fontSize = Layout{}.fontSize;
    return WriteSvg(figure, LayOut(figure, width, height, [fontSize](std::string_view t) {
        return EstimatedTextWidth(t, fontSize);
    }));
}

} // namespace vozedu::figure
