// libFuzzer target: the figure of any point set, laid out and written as SVG and DXF. The bytes
// give a header (what to draw, the canvas, a zoom) and then the points, either as raw doubles,
// which reach every scale, or as small integers times a scale plus an offset, which reach
// near-duplicates far from the origin. Every layout has a view of finite scale and at most a
// few hundred ticks an axis, each tick's value above the last; the SVG is one whole document.
// Built with -DVOZEDU_FUZZ=ON (clang); run as build-san/tests/figure_fuzz -max_total_time=60.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "figure/dxf_writer.h"
#include "figure/figure.h"
#include "figure/svg_writer.h"
#include "tests/fuzz/fuzz_support.h"

using vozedu::fuzz::Check;
namespace figure = vozedu::figure;
namespace fit = vozedu::fit;
namespace points = vozedu::points;

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Left(size_t n) const { return size_ - at_ >= n; }
    uint8_t Byte() { return Left(1) ? data_[at_++] : 0; }
    template <class T>
    T Take() {
        T v{};
        if (Left(sizeof v)) {
            std::memcpy(&v, data_ + at_, sizeof v);
            at_ += sizeof v;
        }
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

// The figure's circles may come from anywhere; a fit never gives a negative or NaN radius.
fit::Circle CircleFrom(Bytes& b) {
    const double x = b.Take<double>(), y = b.Take<double>(), r = b.Take<double>();
    return {std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0, std::isfinite(r) ? std::abs(r) : 1};
}

void CheckAxis(const std::vector<figure::Tick>& ticks) {
    Check(ticks.size() <= 300);
    for (size_t i = 1; i < ticks.size(); ++i) Check(ticks[i].value > ticks[i - 1].value);
}

void CheckLayout(const figure::Figure& f, const figure::Layout& l) {
    Check(std::isfinite(l.view.scale) && l.view.scale > 0);
    CheckAxis(l.xTicks);
    CheckAxis(l.yTicks);
    Check(l.legendBaselines.size() == f.legend.size());
    const std::string svg = figure::WriteSvg(f, l);
    Check(svg.starts_with("<?xml") && svg.ends_with("</svg>\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes b(data, size);
    const uint8_t what = b.Byte();
    const double width = 40 + b.Take<uint16_t>() % 3000, height = 40 + b.Take<uint16_t>() % 3000;
    const fit::Circle circle = CircleFrom(b);
    const fit::Circle chord = CircleFrom(b);

    std::vector<fit::Point> points;
    if (what & 1) {
        const double scale = b.Take<double>(), offsetX = b.Take<double>(), offsetY = b.Take<double>();
        while (b.Left(4) && points.size() < 4096) {
            const auto x = b.Take<int16_t>(), y = b.Take<int16_t>();
            points.push_back({offsetX + scale * x, offsetY + scale * y});
        }
    } else {
        while (b.Left(16) && points.size() < 1024) {
            const double x = b.Take<double>(), y = b.Take<double>();
            points.push_back({x, y});
        }
    }

    fit::FitResult result;
    result.method = static_cast<fit::Method>((what >> 1) % 6);
    result.circle = circle;
    result.residuals = fit::Table<double>(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        result.residuals[i] = std::hypot(points[i].x - circle.x, points[i].y - circle.y) - circle.r;
    if (what & 0x10) {  // a zone about the circle
        result.innerRadius = circle.r * 0.9;
        result.outerRadius = circle.r * 1.1;
    }
    if (what & 0x20) {  // every other point left out
        result.inliers.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) result.inliers[i] = i % 2 == 0;
    }

    figure::FigureSource source{points, std::nullopt, nullptr, ""};
    if (what & 0x40) source.chord = chord;
    if (!(what & 0x80)) source.fit = &result;
    figure::Figure f = (what & 0x08) && source.fit
                           ? figure::MakePolarFigure({points, &result, std::nullopt, points::Unit::Millimetre})
                           : figure::MakeFigure(source);
    figure::AddLabels(f, {{}, static_cast<points::Unit>(what % 5), points::Axes::EN});

    const double fontSize = figure::Layout{}.fontSize;
    const auto measured = [fontSize](std::string_view t) { return figure::EstimatedTextWidth(t, fontSize); };
    const figure::Layout fitted = figure::LayOut(f, width, height, measured);
    CheckLayout(f, fitted);
    // Zoomed far in and out, and panned, as the window does.
    const double factor = std::ldexp(1.0, static_cast<int>(b.Byte() % 128) - 64);
    figure::View v = figure::ZoomedWithin(f, fitted.view, width / 3, height / 2, factor, width);
    v = v.Panned(b.Take<int16_t>(), b.Take<int16_t>());
    CheckLayout(f, figure::LayOut(f, width, height, measured, v));

    const std::string dxf = figure::WriteDxf(f);
    Check(dxf.ends_with("EOF\r\n"));
    return 0;
}
