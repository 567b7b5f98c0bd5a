#include "figure/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "figure/canvas.h"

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

// The SVG document as a canvas: marks of the drawing in the input's coordinates minus the origin,
// inside one group whose transform places them; everything else in canvas pixels.
class SvgCanvas final : public Canvas {
public:
    SvgCanvas(const Figure& f, const Layout& l) : l_(l), origin_(SvgOrigin(f.extent)) {}

    std::string Document(const Figure& f) {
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
        DrawFigure(*this, f, l_);
        out_ += "</svg>\n";
        return std::move(out_);
    }

    void Background() override {
        out_ += "<rect width=\"" + Px(l_.width) + "\" height=\"" + Px(l_.height) + "\" fill=\"#ffffff\"/>\n";
    }

    void Grid(std::span<const Tick> xTicks, std::span<const Tick> yTicks) override {
        std::string d;
        for (const Tick& t : xTicks) Cat(d, "M", Px(t.pixel), " ", Px(l_.plot.top), "V", Px(l_.plot.Bottom()));
        for (const Tick& t : yTicks) Cat(d, "M", Px(l_.plot.left), " ", Px(t.pixel), "H", Px(l_.plot.Right()));
        if (!d.empty()) {
            out_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + Colour(Ink::Grid) +
                    "\" stroke-width=\"1\"/>\n";
        }
    }

    void BeginDrawing() override {
        const View& v = l_.view;
        out_ += "<g clip-path=\"url(#plot-area)\">\n<g transform=\"matrix(" +
                ShortestText(v.scale) + " 0 0 " + ShortestText(-v.scale) + " " +
                ShortestText(v.PixelX(origin_.x)) + " " + ShortestText(v.PixelY(origin_.y)) +
                ")\" fill=\"none\">\n";
    }

    void DrawCircle(const Circle& c, Ink ink) override {
        out_ += "<circle cx=\"" + U(c.x) + "\" cy=\"" + V(c.y) + "\" r=\"" + ShortestText(c.r) + "\"" + Stroke(ink) + "/>\n";
    }

    void DrawArc(std::span<const Point> arc, Ink ink) override {
        out_ += "<polyline points=\"";
        for (const Point& p : arc) Cat(out_, U(p.x), ",", V(p.y), " ");
        out_.back() = '"';
        out_ += Stroke(ink) + "/>\n";
    }

    void DrawLine(std::span<const Point> line, Ink ink, bool closed, bool thinned) override {
        std::string points;
        for (const Point& p : line) {
            if (thinned) {
                Cat(points, Near(p.x, origin_.x), ",", Near(p.y, origin_.y), " ");
            } else {
                Cat(points, U(p.x), ",", V(p.y), " ");
            }
        }
        points.pop_back();
        Cat(out_, closed ? "<polygon" : "<polyline", " points=\"", points, "\"", Stroke(ink),
            " stroke-linejoin=\"round\"/>\n");
    }

    void DrawWhiskers(std::span<const Whisker> whiskers, bool thinned) override {
        out_ += "<path d=\"";
        for (const Whisker& w : whiskers) {
            if (!thinned) {
                Cat(out_, "M", U(w.from.x), " ", V(w.from.y), "L", U(w.to.x), " ", V(w.to.y));
            } else {
                Cat(out_, "M", Near(w.from.x, origin_.x), " ", Near(w.from.y, origin_.y), "L", Near(w.to.x, origin_.x), " ",
                    Near(w.to.y, origin_.y));
            }
        }
        out_ += "\"" + Stroke(Ink::Whisker) + "/>\n";
    }

    void DrawDots(std::span<const Point> at, bool rings, bool) override {
        if (at.empty()) return;
        const Ink ink = rings ? Ink::Outlier : Ink::Point;
        const std::string r = Units(StyleOf(ink).width);
        out_ += rings ? "<g fill=\"none\" stroke=\"" + Colour(ink) + "\" stroke-width=\"" + Units(l_.ringStroke) + "\">\n"
                      : "<g fill=\"" + Colour(ink) + "\" stroke=\"none\">\n";
        for (const Point& p : at) Cat(out_, "<circle cx=\"", U(p.x), "\" cy=\"", V(p.y), "\" r=\"", r, "\"/>\n");
        out_ += "</g>\n";
    }

    // A centre's cross is solid whatever its circle's dash.
    void DrawCross(Point at, Ink ink) override {
        const double arm = l_.crossArm / l_.view.scale;
        const std::string across = Units(2 * l_.crossArm);
        out_ += "<path d=\"M" + ShortestText(at.x - origin_.x - arm) + " " + V(at.y) + "h" + across + "M" + U(at.x) +
                " " + ShortestText(at.y - origin_.y - arm) + "v" + across + "\"" + Stroke(ink, false) + "/>\n";
    }

    void EndDrawing() override { out_ += "</g>\n</g>\n"; }

    void PlotTexts(std::span<const TextAt> texts) override {
        out_ += "<g clip-path=\"url(#plot-area)\" fill=\"" + Colour(Ink::Frame) + "\" text-anchor=\"middle\">\n";
        for (const TextAt& t : texts) Text(t);
        out_ += "</g>\n";
    }

    void Frame(std::span<const Tick> xTicks, std::span<const Tick> yTicks) override {
        const PixelRect& p = l_.plot;
        out_ += "<rect x=\"" + Px(p.left) + "\" y=\"" + Px(p.top) + "\" width=\"" + Px(p.width) +
                "\" height=\"" + Px(p.height) + "\" fill=\"none\" stroke=\"" + Colour(Ink::Frame) +
                "\" stroke-width=\"1\"/>\n";
        std::string d;
        for (const Tick& t : xTicks) Cat(d, "M", Px(t.pixel), " ", Px(p.Bottom()), "v", Px(l_.tickLength));
        for (const Tick& t : yTicks) Cat(d, "M", Px(p.left), " ", Px(t.pixel), "h", Px(-l_.tickLength));
        if (!d.empty()) out_ += "<path d=\"" + d + "\" stroke=\"" + Colour(Ink::Frame) + "\" stroke-width=\"1\"/>\n";
    }

    void Texts(std::span<const TextAt> texts, Anchor anchor) override {
        out_ += "<g fill=\"" + Colour(Ink::Text) + "\" text-anchor=\"" + AnchorName(anchor) + "\">\n";
        for (const TextAt& t : texts) Text(t);
        out_ += "</g>\n";
    }

    void LegendBox(const PixelRect& b) override {
        out_ += "<rect x=\"" + Px(b.left) + "\" y=\"" + Px(b.top) + "\" width=\"" + Px(b.width) +
                "\" height=\"" + Px(b.height) + "\" fill=\"#ffffff\" stroke=\"" +
                Colour(Ink::Grid) + "\" stroke-width=\"1\"/>\n";
    }

    void Swatch(LegendEntry::Swatch swatch, Ink ink, double x0, double x1, double y) override {
        using S = LegendEntry::Swatch;
        const double xm = (x0 + x1) / 2;
        const InkStyle& s = StyleOf(ink);
        const std::string colour = Colour(ink);
        switch (swatch) {
        case S::None: break;
        case S::Dot:
            out_ += "<circle cx=\"" + Px(xm) + "\" cy=\"" + Px(y) + "\" r=\"" + Px(s.width) + "\" fill=\"" + colour + "\"/>\n";
            break;
        case S::Ring:
            out_ += "<circle cx=\"" + Px(xm) + "\" cy=\"" + Px(y) + "\" r=\"" + Px(s.width) +
                    "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + Px(l_.ringStroke) + "\"/>\n";
            break;
        case S::Line:
        case S::Whisker:
            out_ += "<path d=\"M" + Px(x0) + " " + Px(y) + "H" + Px(x1) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
                    Px(s.width) + "\"" +
                    (s.dash > 0 ? " stroke-dasharray=\"" + Px(s.dash) + " " + Px(s.dash) + "\"" : std::string()) + "/>\n";
            break;
        case S::Cross:
            out_ += "<path d=\"M" + Px(xm - l_.crossArm) + " " + Px(y) + "h" + Px(2 * l_.crossArm) + "M" + Px(xm) + " " +
                    Px(y - l_.crossArm) + "v" + Px(2 * l_.crossArm) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
                    Px(StyleOf(Ink::Fit).width) + "\"/>\n";
            break;
        }
    }

    void Text(const TextAt& t, Ink ink, Anchor anchor) override {
        out_ += "<text x=\"" + Px(t.x) + "\" y=\"" + Px(t.y) + "\"" +
                (anchor == Anchor::Start ? std::string() : " text-anchor=\"" + std::string(AnchorName(anchor)) + "\"") +
                " fill=\"" + Colour(ink) + "\">" + Escaped(t.text) + "</text>\n";
    }

    void ScaleBar(double left, double y, double length, double end) override {
        const std::string ends = Px(2 * end);
        out_ += "<path d=\"M" + Px(left) + " " + Px(y - end) + "v" + ends + "M" + Px(left) + " " + Px(y) + "h" +
                Px(length) + "M" + Px(left + length) + " " + Px(y - end) + "v" + ends + "\" stroke=\"" +
                Colour(Ink::Text) + "\" stroke-width=\"" + Px(l_.scaleBarStroke) + "\"/>\n";
    }

private:
    static const char* AnchorName(Anchor a) { return a == Anchor::Middle ? "middle" : a == Anchor::End ? "end" : "start"; }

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

    std::string Stroke(Ink ink, bool dashed = true) const {
        const InkStyle& s = StyleOf(ink);
        std::string a = " stroke=\"" + Colour(ink) + "\" stroke-width=\"" + Units(s.width) + "\"";
        if (dashed && s.dash > 0) a += " stroke-dasharray=\"" + Units(s.dash) + " " + Units(s.dash) + "\"";
        return a;
    }

    // A text of its group's fill and anchor.
    void Text(const TextAt& t) {
        out_ += "<text x=\"" + Px(t.x) + "\" y=\"" + Px(t.y) + "\">" + Escaped(t.text) + "</text>\n";
    }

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
    return SvgCanvas(figure, layout).Document(figure);
}

std::string FigureSvg(const Figure& figure, double width, double height) {
    const double fontSize = Layout{}.fontSize;
    return WriteSvg(figure, LayOut(figure, width, height, [fontSize](std::string_view t) {
        return EstimatedTextWidth(t, fontSize);
    }));
}

} // namespace vozedu::figure
