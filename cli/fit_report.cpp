#include "cli/fit_report.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vozedu::report {

namespace {

using fit::Method;
using Json = nlohmann::ordered_json;

std::string_view SwedishName(const FitReport& r) {
    switch (r.options.method) {
    case Method::Lsq: return r.options.radius ? "Minsta kvadrat, geometrisk, fast radie" : "Minsta kvadrat, geometrisk";
    case Method::Hyper: return "Hyper, algebraisk";
    case Method::Kasa: return "Kåsa, algebraisk";
    case Method::Mcc: return "Minsta omskrivna cirkel";
    case Method::Mic: return "Största inskrivna cirkel";
    case Method::Mzc: return "Minsta zon";
    }
    return "";
}

size_t PointsUsed(const fit::FitResult& result) {
    if (result.inliers.empty()) return result.residuals.size();
    size_t n = 0;
    for (const bool in : result.inliers) n += in;
    return n;
}

// Input line numbers from 1, as an editor shows them.
std::string Lines(const FitReport& r, const std::vector<int64_t>& points) {
    std::string text;
    for (const int64_t i : points) {
        if (!text.empty()) text += ", ";
        text += std::to_string(r.input.lineOf[static_cast<size_t>(i)] + 1);
    }
    return text.empty() ? "inga" : text;
}

// NaN (sigma of three points) has no JSON number.
Json JsonNumber(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::optional<double> NumberIn(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace

namespace {

// The drawing line holds every point: numbers go straight into it.
void Append(std::string& text, double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, ec == std::errc() ? end : buffer);
}

} // namespace

std::string Number(double value) {
    std::string text;
    Append(text, value);
    return text;
}

std::vector<std::string> FitLines(const FitReport& r) {
    const fit::FitResult& f = r.result;
    std::vector<std::string> lines;
    lines.push_back(std::string(SwedishName(r)) + " (" + std::string(fit::MethodName(f.method)) +
                    ") beräknad från " + std::to_string(PointsUsed(f)) + " punkter");
    lines.push_back("x: " + Number(f.circle.x));
    lines.push_back("y: " + Number(f.circle.y));
    lines.push_back("r: " + Number(f.circle.r));
    if (f.innerRadius && f.outerRadius) {
        lines.push_back("Inre r: " + Number(*f.innerRadius));
        lines.push_back("Yttre r: " + Number(*f.outerRadius));
    }
    lines.push_back("Max avstånd Pkt-Cirkel: " + Number(f.maxDeviation));
    lines.push_back("Med avstånd Pkt-Cirkel: " + Number(f.meanDeviation));
    lines.push_back("RMS avstånd Pkt-Cirkel: " + Number(f.rms));
    // Three points leave no degree of freedom for sigma and the standard errors.
    const auto defined = [](double v) { return std::isfinite(v) ? Number(v) : std::string("odefinierad (3 punkter)"); };
    lines.push_back("Sigma: " + defined(f.sigma));
    lines.push_back("Rundhet: " + Number(f.roundness));
    if (f.standardErrors) {
        lines.push_back("Medelfel x: " + defined(f.standardErrors->x));
        lines.push_back("Medelfel y: " + defined(f.standardErrors->y));
        lines.push_back("Medelfel r: " + defined(f.standardErrors->radius));
        lines.push_back("Iterationer: " + std::to_string(f.iterations));
    }
    if (!f.definingPoints.empty()) lines.push_back("Definierande punkter, rad: " + Lines(r, f.definingPoints));
    if (!f.inliers.empty()) {
        std::vector<int64_t> out;
        for (size_t i = 0; i < f.inliers.size(); ++i)
            if (!f.inliers[i]) out.push_back(static_cast<int64_t>(i));
        lines.push_back("Utelämnade punkter (längre bort än " + Number(*r.options.inliers) +
                        "), rad: " + Lines(r, out));
    }
    if (r.input.skippedLines > 0)
        lines.push_back("Överhoppade rader: " + std::to_string(r.input.skippedLines));
    lines.push_back("- - - AutoCAD copy-paste - - -");
    std::string cad;
    cad.reserve(r.input.points.size() * 32 + 64);
    const auto point = [&cad](std::string_view word, double x, double y) {
        cad.append(word);
        Append(cad, x);
        cad += ',';
        Append(cad, y);
        cad += ' ';
    };
    for (const fit::Point& p : r.input.points) point("point ", p.x, p.y);
    point("circle ", f.circle.x, f.circle.y);
    Append(cad, f.circle.r);
    cad += ' ';
    lines.push_back(std::move(cad));
    lines.push_back("- - -");
    return lines;
}

std::string FitJson(const FitReport& r) {
    const fit::FitResult& f = r.result;
    Json j;
    j["method"] = fit::MethodName(f.method);
    j["points"] = PointsUsed(f);
    j["skipped_lines"] = r.input.skippedLines;
    j["centre"] = {{"x", f.circle.x}, {"y", f.circle.y}};
    j["radius"] = f.circle.r;
    if (f.innerRadius && f.outerRadius) {
        j["inner_radius"] = *f.innerRadius;
        j["outer_radius"] = *f.outerRadius;
    }
    j["rms"] = JsonNumber(f.rms);
    j["sigma"] = JsonNumber(f.sigma);
    j["max_deviation"] = f.maxDeviation;
    j["mean_deviation"] = f.meanDeviation;
    j["roundness"] = f.roundness;
    j["residuals"] = f.residuals;
    if (f.standardErrors) {
        j["standard_errors"] = {{"x", JsonNumber(f.standardErrors->x)},
                                {"y", JsonNumber(f.standardErrors->y)},
                                {"radius", JsonNumber(f.standardErrors->radius)}};
        j["iterations"] = f.iterations;
    }
    if (!f.inliers.empty()) j["inliers"] = f.inliers;
    if (!f.definingPoints.empty()) j["defining_points"] = f.definingPoints;
    return j.dump() + "\n";
}

std::string ChordJson(const std::vector<std::string>& lines) {
    Json j;
    j["method"] = "chords";
    j["report"] = lines;
    // Lines 1 to 6: the candidate count, then "label: number".
    if (lines.size() >= 6) {
        const auto after = [&](size_t i) -> Json {
            const size_t colon = lines[i].rfind(": ");
            const auto v = colon == std::string::npos ? std::nullopt : NumberIn(std::string_view(lines[i]).substr(colon + 2));
            return v && std::isfinite(*v) ? Json(*v) : Json(nullptr);
        };
        const std::string_view first = lines[0];
        const size_t from = first.rfind("från "), to = first.rfind(" punkter");
        const auto count = from != std::string::npos && to != std::string::npos && to > from + 6
                               ? NumberIn(first.substr(from + 6, to - from - 6))
                               : std::nullopt;
        j["centre_candidates"] = count ? Json(static_cast<int64_t>(*count)) : Json(nullptr);
        j["centre"] = {{"x", after(1)}, {"y", after(2)}};
        j["radius"] = after(3);
        j["max_deviation"] = after(4);
        j["mean_deviation"] = after(5);
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace vozedu::report
