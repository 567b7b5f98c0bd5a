#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "figure/figure.h"
#include "figure/label_text.h"

namespace vozedu::figure {

namespace {

std::string Numbered(std::string_view name, double v, const Digits& digits) {
    std::string s(name);
    return s.append(" = ").append(digits.AllDigits() ? ShortestText(v) : digits.Length(v));
}

void AddCircleNumbers(std::vector<LegendEntry>& legend, const Circle& c, const Digits& digits) {
    legend.push_back({LegendEntry::Swatch::None, Ink::Text, Numbered("x", c.x, digits)});
    legend.push_back({LegendEntry::Swatch::None, Ink::Text, Numbered("y", c.y, digits)});
}

} // namespace

std::string MethodTitle(Method m) {
    switch (m) {
    case Method::Lsq: return "Minsta kvadrat (lsq)";
    case Method::Hyper: return "Hyper, algebraisk (hyper)";
    case Method::Kasa: return "Kåsa, algebraisk (kasa)";
    case Method::Mcc: return "Minsta omskrivna (mcc)";
    case Method::Mic: return "Största inskrivna (mic)";
    case Method::Mzc: return "Minsta zon (mzc)";
    }
    return "";
}

std::vector<LegendEntry> FitLegend(const Figure& f, const FitResult* fit, const std::optional<Circle>& chord,
                                   const Digits& digits) {
    std::vector<LegendEntry> legend;
    using S = LegendEntry::Swatch;
    std::size_t outliers = 0;
    for (const bool o : f.outlier) outliers += o ? 1 : 0;
    legend.push_back({S::Dot, Ink::Point, "Punkter: " + std::to_string(f.points.size() - outliers)});
    if (outliers > 0) {
        legend.push_back({S::Ring, Ink::Outlier, "Utanför anpassningen: " + std::to_string(outliers)});
    }
    if (fit) {
        const bool zone = fit->innerRadius && fit->outerRadius;
        legend.push_back({S::Line, zone ? Ink::Zone : Ink::Fit, MethodTitle(fit->method)});
        AddCircleNumbers(legend, fit->circle, digits);
        if (zone) {
            legend.push_back({S::None, Ink::Text, Numbered("r inre", *fit->innerRadius, digits)});
            legend.push_back({S::None, Ink::Text, Numbered("r yttre", *fit->outerRadius, digits)});
        } else {
            legend.push_back({S::None, Ink::Text, Numbered("r", fit->circle.r, digits)});
        }
        if (std::isfinite(fit->sigma)) {
            legend.push_back({S::None, Ink::Text, Numbered("σ", fit->sigma, digits)});
        }
        legend.push_back({S::None, Ink::Text, Numbered(zone ? "zonbredd" : "rundhet", fit->roundness, digits)});
    }
    if (chord) {
        legend.push_back({S::Line, Ink::Chord, "Kordametoden (Beräkna)"});
        AddCircleNumbers(legend, *chord, digits);
        legend.push_back({S::None, Ink::Text, Numbered("r", chord->r, digits)});
    }
    if (!f.whiskers.empty()) {
        legend.push_back({S::Whisker, Ink::Whisker, "Avvikelse ×" + FixedText(f.magnification, 0)});
    }
    if (!f.centres.empty()) legend.push_back({S::Cross, Ink::Text, "Centrum"});

    return legend;
}

} // namespace vozedu::figure
