#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "figure/figure.h"
#include "figure/label_text.h"
#include "figure/nice_step.h"

namespace vozedu::figure {

namespace {

constexpr double kPad = 8;             // inside the legend box
constexpr double kGap = 14;            // between the plot and the legend
constexpr double kMargin = 10;         // around the canvas
constexpr double kSwatchWidth = 26;    // in front of a legend line
constexpr double kMinXTickSpacing = 60;
constexpr double kMinYTickSpacing = 36;
// An axis never has more ticks than this, however large the canvas.
constexpr double kMaxTicks = 300;
// A step finer than this part of the coordinates would give ticks that the doubles there cannot
// tell apart.
constexpr double kFinestStep = 0x1p-50;

View FittedView(Box e, const PixelRect& plot) {
    double s = std::min(plot.width / e.Width(), plot.height / e.Height());
    // An extent that no finite scale shows, as where nothing finite is drawn: the unit square.
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(e.xmin + e.Width() / 2) || !std::isfinite(e.ymin + e.Height() / 2)) {
        e = {-1, -1, 1, 1};
        s = std::min(plot.width / e.Width(), plot.height / e.Height());
    }
    const double cx = e.xmin + e.Width() / 2, cy = e.ymin + e.Height() / 2;
    return {cx - (plot.left + plot.width / 2) / s, cy + (plot.top + plot.height / 2) / s, s};
}

// Ticks at the multiples of a 1-2-5 step between lo and hi, at least minSpacing pixels apart and,
// on the x axis, far enough apart for their labels.
std::vector<Tick> AxisTicks(double lo, double hi, double scale, bool xAxis,
                            const TextWidthFn& textWidth, const std::function<double(double)>& pixel) {
    std::vector<Tick> ticks;
    if (!(hi > lo) || !(scale > 0) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(scale)) return ticks;
    // The first step of the 1-2-5 series at least the minimum spacing apart, whose x labels do
    // not crowd; when that leaves fewer than two ticks in a narrow plot, the largest smaller
    // step that gives two with room for their labels.
    const double minSpacing = xAxis ? kMinXTickSpacing : kMinYTickSpacing;
    std::vector<Tick> fallback;
    // With the step no finer than kFinestStep of the coordinates, every k below is a whole
    // number under 2^53 and the next one is one more.
    const double finest = std::max(std::abs(lo), std::abs(hi)) * kFinestStep;
    Nice step = NiceStep(std::max(minSpacing / 4 / scale, finest), Rounding::Up);
    for (int attempt = 0; attempt < 16; ++attempt, step = step.Next()) {
        ticks.clear();
        const double v = step.Value();
        const double kFirst = std::ceil(lo / v), kLast = std::floor(hi / v);
        if (!(kLast - kFirst < kMaxTicks)) continue;
        double widest = 0;
        for (double k = kFirst; k <= kLast; ++k) {
            // k times the mantissa is an exact integer; one scaling by the power of ten then
            // gives the double nearest to the decimal the label shows.
            const double m = k * step.mantissa;
            const double value = step.exponent >= 0 ? m * PowerOfTen(step.exponent)
                                                    : m / PowerOfTen(-step.exponent);
            Tick t{value, pixel(value), MultipleText(value, step)};
            widest = std::max(widest, textWidth(t.label));
            ticks.push_back(std::move(t));
        }
        const bool roomy = !xAxis || v * scale >= widest + 16;
        if (roomy && v * scale >= minSpacing) {
            return ticks.size() >= 2 || fallback.empty() ? ticks : fallback;
        }
        if (roomy && ticks.size() >= 2) fallback = ticks;
    }
    return ticks;
}

double LegendWidth(const Figure& f, const TextWidthFn& textWidth) {
    double widest = 0;
    for (const LegendEntry& e : f.legend) widest = std::max(widest, textWidth(e.text));
    return std::max(120.0, kSwatchWidth + widest + 2 * kPad);
}

} // namespace

PixelSet::PixelSet(const PixelRect& r)
    : left_(static_cast<int>(std::floor(r.left))), top_(static_cast<int>(std::floor(r.top))),
      width_(static_cast<int>(std::ceil(r.width)) + 2), height_(static_cast<int>(std::ceil(r.height)) + 2),
      seen_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

bool PixelSet::Take(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const double cx = std::floor(x) - left_, cy = std::floor(y) - top_;
    if (cx < 0 || cy < 0 || cx >= width_ || cy >= height_) return false;
    const std::size_t i = static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx);
    if (seen_[i]) return false;
    seen_[i] = true;
    return true;
}

View View::ZoomedAbout(double px, double py, double factor) const {
    const Point w = WorldAt(px, py);
    const double s = scale * factor;
    return {w.x - px / s, w.y + py / s, s};
}

View View::Panned(double dx, double dy) const { return {left - dx / scale, top + dy / scale, scale}; }

View ZoomedWithin(const Figure& figure, const View& view, double px, double py, double factor,
                  double canvasWidth) {
    const Box& e = figure.extent;
    const double size = std::max(e.Width(), e.Height());
    const double magnitude =
        std::max({size, std::abs(e.xmin), std::abs(e.xmax), std::abs(e.ymin), std::abs(e.ymax)});
    // Across the canvas at least 1e-10 of the coordinates' size: ticks then keep about five
    // significant digits below the ones the coordinates share.
    const double finest = canvasWidth / (1e-10 * magnitude);
    const double coarsest = canvasWidth / (1e6 * size);
    const double s = std::clamp(view.scale * factor, std::min(coarsest, view.scale),
                                std::max(finest, view.scale));
    return view.ZoomedAbout(px, py, s / view.scale);
}

double EstimatedTextWidth(std::string_view utf8, double fontSize) {
    double em = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xc0) == 0x80) continue;  // continuation byte: counted with its lead
        if (c >= '0' && c <= '9') em += 0.636;
        else if (c == '.' || c == ',' || c == ':' || c == ' ' || c == 'i' || c == 'l') em += 0.318;
        else if (c == '-' || c == '(' || c == ')') em += 0.39;
        else if (c == '=' || c == '+') em += 0.838;
        else if (c >= 'A' && c <= 'Z') em += 0.72;
        else if (c >= 0xc0) em += 0.7;  // å, ä, ö, σ, ×, –: no wider than a capital
        else em += 0.62;
    }
    return em * fontSize;
}

Layout LayOut(const Figure& figure, double width, double height, const TextWidthFn& textWidth,
              const std::optional<View>& view) {
    Layout L;
    L.width = width;
    L.height = height;
    const double legendWidth = LegendWidth(figure, textWidth);
    const double legendHeight = 2 * kPad + static_cast<double>(figure.legend.size()) * L.lineHeight +
                                (figure.polar ? 0 : 18 + L.fontSize);
    L.legend.width = legendWidth;
    L.legend.left = width - kMargin - legendWidth;

    const double top = kMargin + (figure.message.empty() ? 0 : L.lineHeight + 6);
    const double xLabels = L.fontSize + L.tickLength + 10;
    double bottom = height - (kMargin + xLabels);
    // Beside the plot as a rule; under it where the canvas is too narrow for both side by side
    // and the plot is larger so (a laptop's screen shares its width with the bench's panel).
    constexpr double kAxisRoom = 60;
    const double besideSide = std::min(width - kMargin - legendWidth - kGap - kAxisRoom, bottom - top);
    const double belowSide = std::min(width - kMargin - kAxisRoom, bottom - top - legendHeight - kGap);
    const bool legendBelow = besideSide < legendWidth && belowSide > besideSide;
    L.legend.top = top;
    if (legendBelow) {
        L.legend.left = kMargin;
        L.legend.top = height - kMargin - legendHeight;
        bottom = L.legend.top - kGap - xLabels;
    }
    L.plot.top = top;
    L.plot.height = std::max(40.0, bottom - top);
    const double right = legendBelow ? width - kMargin : std::max(L.legend.left - kGap, 100.0);

    // A view of no finite scale shows nothing: the fitted view instead.
    const bool usable = view && std::isfinite(view->left) && std::isfinite(view->top) &&
                        std::isfinite(view->scale) && view->scale > 0;
    double margin = figure.polar ? kMargin : 60;
    for (int pass = 0; pass < 3 && !figure.polar; ++pass) {
        L.plot.left = margin;
        L.plot.width = std::max(40.0, right - margin);
        L.view = usable ? *view : FittedView(figure.extent, L.plot);
        const View& v = L.view;
        L.yTicks = AxisTicks(v.top - L.plot.Bottom() / v.scale, v.top - L.plot.top / v.scale,
                             v.scale, false, textWidth, [&v](double y) { return v.PixelY(y); });
        double widest = textWidth("y");
        for (const Tick& t : L.yTicks) widest = std::max(widest, textWidth(t.label));
        const double wanted = kMargin + widest + L.tickLength + 6;
        if (std::abs(wanted - margin) < 0.5) break;
        margin = wanted;
    }
    if (figure.polar) {
        L.plot.left = margin;
        L.plot.width = std::max(40.0, right - margin);
        L.view = usable ? *view : FittedView(figure.extent, L.plot);
    }
    const View& v = L.view;
    if (!figure.polar) L.xTicks = AxisTicks(v.left + L.plot.left / v.scale, v.left + L.plot.Right() / v.scale, v.scale,
                         true, textWidth, [&v](double x) { return v.PixelX(x); });

    L.xLabelBaseline = L.plot.Bottom() + L.tickLength + 2 + L.fontSize;
    L.yLabelRight = L.plot.left - L.tickLength - 3;

    // The legend lines, then a scale bar as long as a round number of units that fits the box.
    L.swatchLeft = L.legend.left + kPad;
    L.legendTextLeft = L.legend.left + kPad + kSwatchWidth;
    double baseline = L.legend.top + kPad;
    for (std::size_t i = 0; i < figure.legend.size(); ++i) {
        baseline += L.lineHeight;
        L.legendBaselines.push_back(baseline - 4);
    }
    // A polar plot's lengths are not the input's: no scale bar (its length stays 0).
    if (figure.polar) {
        L.legend.height = baseline + kPad - L.legend.top;
    } else {
        const Nice bar = NiceStep(std::min(legendWidth - 2 * kPad, 0.3 * L.plot.width) / v.scale, Rounding::Down);
        L.scaleBarLength = bar.Value();
        L.scaleBarLabel = MultipleText(L.scaleBarLength, bar);
        if (figure.unit != points::Unit::None) (L.scaleBarLabel += ' ') += UnitLabel(figure.unit);
        L.scaleBarLeft = L.swatchLeft;
        L.scaleBarY = baseline + 12;
        L.scaleBarLabelBaseline = L.scaleBarY + 6 + L.fontSize;
        L.legend.height = L.scaleBarLabelBaseline + kPad - L.legend.top;
    }

    L.messageX = L.plot.left;
    L.messageY = kMargin + L.fontSize;
    return L;
}

CircleOutline OutlineOf(const Circle& c, const Layout& layout) {
    CircleOutline o;
    const double diagonal = std::hypot(layout.width, layout.height);
    const double r = c.r * layout.view.scale;
    if (r <= 4 * diagonal) return o;
    o.asCircle = false;
    const PixelRect& p = layout.plot;
    const Point mid = layout.view.WorldAt(p.left + p.width / 2, p.top + p.height / 2);
    const double toMid = std::hypot(mid.x - c.x, mid.y - c.y) * layout.view.scale;
    if (std::abs(toMid - r) > diagonal) return o;  // passes nowhere near the plot
    const double theta = std::atan2(mid.y - c.y, mid.x - c.x);
    const double half = std::min(std::numbers::pi, 2 * diagonal / r);
    constexpr int kSteps = 256;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = theta - half + 2 * half * i / kSteps;
        o.arc.push_back({c.x + c.r * std::cos(a), c.y + c.r * std::sin(a)});
    }
    return o;
}

} // namespace vozedu::figure
