#include <algorithm>
#include <utility>

#include "fit/fit.h"

namespace vozedu::fit {

FitResult FitKept(std::span<const Point> points, const FitOptions& options, const std::vector<bool>& kept,
                  const RoundnessOptions& roundness) {
    const size_t n = points.size();
    if (kept.size() != n || std::find(kept.begin(), kept.end(), false) == kept.end())
        return Fit(points, options, roundness);
    std::vector<size_t> index;  // of the points fitted, into all of them
    for (size_t i = 0; i < n; ++i)
        if (kept[i]) index.push_back(i);
    Table<Point> chosen(index.size());
    for (size_t k = 0; k < index.size(); ++k) chosen[k] = points[index[k]];
    FitResult r = Fit(chosen, options, roundness);

    // Mapped back: the points left out keep their residuals as measured, and are no inliers.
    Table<double> residuals(n);
    std::vector<bool> inliers(n, false);
    Table<Point> filtered(r.filtered.empty() ? 0 : n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (k < index.size() && index[k] == i) {
            residuals[i] = r.residuals[k];
            inliers[i] = r.inliers.empty() || r.inliers[k];
            if (!r.filtered.empty()) filtered[i] = r.filtered[k];
            ++k;
        } else {
            residuals[i] = Residual(r.circle, points[i]);
            if (!r.filtered.empty()) filtered[i] = points[i];
        }
    }
    for (int64_t& d : r.definingPoints) d = static_cast<int64_t>(index[static_cast<size_t>(d)]);
    r.residuals = std::move(residuals);
    r.inliers = std::move(inliers);
    if (!r.filtered.empty()) r.filtered = std::move(filtered);
    return r;
}

} // namespace vozedu::fit
