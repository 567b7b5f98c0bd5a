#include "app/bench_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "cli/fit_report.h"

namespace vozedu::bench {

namespace {

using fit::Point;

const std::string kDrawingMark = "- - - AutoCAD copy-paste - - -\n";

// The points used, in input order.
fit::Table<Point> UsedPoints(const PointSet& set, const std::vector<bool>& used) {
    fit::Table<Point> kept(static_cast<size_t>(std::count(used.begin(), used.end(), true)));
    size_t k = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i]) kept[k++] = set.points[i];
    }
    return kept;
}

std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string quoted = "\"";
    for (const char c : s) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted += '"';
}

} // namespace

Outcome Compute(const Request& request) {
    Outcome out;
    out.serial = request.serial;
    const PointSet& set = *request.points;
    const size_t n = set.points.size();
    const bool anyOut = std::find(request.leftOut.begin(), request.leftOut.end(), true) != request.leftOut.end();
    std::vector<size_t> index;  // of the points fitted, into all of them
    fit::Table<Point> kept;
    if (anyOut) {
        std::vector<bool> used(n);
        for (size_t i = 0; i < n; ++i) {
            used[i] = !request.leftOut[i];
            if (used[i]) index.push_back(i);
        }
        kept = UsedPoints(set, used);
    }
    const std::span<const Point> fitted = anyOut ? std::span<const Point>(kept.data(), kept.size())
                                                 : std::span<const Point>(set.points.data(), n);
    FitResult r;
    try {
        r = fit::Fit(fitted, request.options);
    } catch (const fit::FitError& e) {
        // No circle in these points is a state of the bench, not a failure.
        out.problem = FitProblem{e.Code(), e.Param()};
        return out;
    }
    if (!r.inliers.empty()) {
        out.byDistance.assign(n, false);
        for (size_t k = 0; k < r.inliers.size(); ++k) {
            if (!r.inliers[k]) out.byDistance[anyOut ? index[k] : k] = true;
        }
    }
    if (anyOut) {
        fit::Table<double> residuals(n);
        std::vector<bool> inliers(n, false);
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            if (k < index.size() && index[k] == i) {
                residuals[i] = r.residuals[k];
                inliers[i] = r.inliers.empty() || r.inliers[k];
                ++k;
            } else {
                residuals[i] = fit::Residual(r.circle, set.points[i]);
            }
        }
        for (int64_t& d : r.definingPoints) d = static_cast<int64_t>(index[static_cast<size_t>(d)]);
        r.residuals = std::move(residuals);
        r.inliers = std::move(inliers);
    }
    out.fit = std::move(r);
    return out;
}

void BenchState::SetPoints(PointSet points) {
    // Coordinates left out before, looked up in the new points.
    std::set<std::pair<double, double>> out;
    for (size_t i = 0; i < leftOut_.size(); ++i) {
        if (leftOut_[i]) out.emplace(points_->points[i].x, points_->points[i].y);
    }
    auto next = std::make_shared<PointSet>(std::move(points));
    leftOut_.assign(next->points.size(), false);
    if (!out.empty()) {
        for (size_t i = 0; i < leftOut_.size(); ++i) {
            leftOut_[i] = out.count({next->points[i].x, next->points[i].y}) > 0;
        }
    }
    points_ = std::move(next);
    digits_ = figure::Digits::ForTyped(figure::MostDecimals(points_->points));
    // The old outcome describes other points: nothing is shown of it.
    outcome_ = Outcome{};
    outcome_.serial = serial_;
    Notify(Change::Points);
}

std::string BenchState::Name(size_t i) const { return points_->Name(i); }

void BenchState::SetOptions(const FitOptions& options) {
    options_ = options;
    Notify(Change::Choice);
}

void BenchState::SetLeftOut(size_t i, bool out) {
    if (leftOut_[i] == out) return;
    leftOut_[i] = out;
    Notify(Change::Choice);
}

void BenchState::BringAllBack() {
    if (!AnyLeftOutByHand()) return;
    leftOut_.assign(leftOut_.size(), false);
    Notify(Change::Choice);
}

bool BenchState::AnyLeftOutByHand() const {
    return std::find(leftOut_.begin(), leftOut_.end(), true) != leftOut_.end();
}

Request BenchState::Ask() { return Request{points_, leftOut_, options_, ++serial_}; }

bool BenchState::Take(Outcome outcome) {
    if (outcome.serial != serial_) return false;
    outcome_ = std::move(outcome);
    Notify(Change::Result);
    return true;
}

double BenchState::ResidualOf(size_t i) const {
    return outcome_.fit ? outcome_.fit->residuals[i] : std::numeric_limits<double>::quiet_NaN();
}

FitOptions BenchState::ReportOptions() const {
    // The report's line of points left out names the outlier distance as the reason; points the
    // user left out by hand have none, so the line then gives none.
    FitOptions o = options_;
    if (AnyLeftOutByHand()) {
        o.inliers.reset();
        o.autoInliers = false;
    }
    return o;
}

std::string BenchState::ReportText() const {
    if (!outcome_.fit) return {};
    const FitResult& f = *outcome_.fit;
    std::vector<bool> used(Count(), true);
    if (!f.inliers.empty()) used = f.inliers;
    const fit::Table<Point> kept = UsedPoints(*points_, used);
    report::PointsText drawing(std::span<const Point>(kept.data(), kept.size()));
    const FitOptions options = ReportOptions();
    std::string text;
    // As the front end words it for the same points.
    report::WriteFitText({*points_, options, f, {}, digits_}, &drawing, [&text](std::string_view s) { text += s; });
    return text;
}

std::string BenchState::DrawingLine() const {
    const std::string text = ReportText();
    const size_t from = text.find(kDrawingMark);
    if (from == std::string::npos) return {};
    const size_t start = from + kDrawingMark.size();
    return text.substr(start, text.find('\n', start) - start);
}

std::string BenchState::PointsCsv() const {
    // The header in words a spreadsheet shows as they are; numbers in full, with a point.
    std::string csv = "name,x,y,residual,used\r\n";
    for (size_t i = 0; i < Count(); ++i) {
        const Point& p = points_->points[i];
        const double e = ResidualOf(i);
        csv += CsvField(Name(i)) + ',' + report::Number(p.x) + ',' + report::Number(p.y) + ',' +
               (std::isfinite(e) ? report::Number(e) : std::string()) + ',' + (Used(i) ? "1" : "0") + "\r\n";
    }
    return csv;
}

} // namespace vozedu::bench
