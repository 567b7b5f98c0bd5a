// The geometric fits: the circle, or the centre of a circle of given radius, that minimises the
// sum of squared orthogonal distances, by Levenberg-Marquardt with Marquardt's scaling of the
// damping. The Hyper fit starts it, close enough on short arcs that the plain parametrisation
// by centre and radius converges.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <Eigen/Dense>

#include "fit/local.h"

namespace vozedu::fit::detail {

namespace {

struct Sums {
    ResidualSums residuals;  // their sum of squares is the cost
    Eigen::Matrix3d jtj = Eigen::Matrix3d::Zero();
    Eigen::Vector3d jtr = Eigen::Vector3d::Zero();

    double Cost() const { return residuals.sum2; }
    Sums& operator+=(const Sums& other) {
        residuals += other.residuals;
        jtj += other.jtj;
        jtr += other.jtr;
        return *this;
    }
};

template <bool kKeep>
Sums Evaluate(const InFrame& points, const Circle& c, double* residuals, double scale) {
    return InHalves<Sums>(points.size(), [&](size_t first, size_t count) {
        double xx = 0, xy = 0, xr = 0, yy = 0, yr = 0, rr = 0, gx = 0, gy = 0, gr = 0;
        Sums s;
        for (size_t i = first; i < first + count; ++i) {
            const Point p = points[i];
            const double dx = p.x - c.x, dy = p.y - c.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double e = d - c.r;
            if constexpr (kKeep) residuals[i] = e * scale;
            // The derivative of d - r by (x, y, r); at the centre itself any direction serves.
            const double inv = d > 0 ? 1 / d : 0;
            const double jx = -dx * inv, jy = -dy * inv;
            if constexpr (kKeep) {
                s.residuals.Add(e);
            } else {
                s.residuals.sum2 += e * e;
            }
            xx += jx * jx;
            xy += jx * jy;
            xr -= jx;
            yy += jy * jy;
            yr -= jy;
            rr += 1;
            gx += jx * e;
            gy += jy * e;
            gr -= e;
        }
        s.jtj << xx, xy, xr, xy, yy, yr, xr, yr, rr;
        s.jtr << gx, gy, gr;
        return s;
    });
}

// The residuals and the normal equations at one circle, in one pass. Unless residuals is null,
// each residual is also stored there, times scale, and all their sums are made; otherwise only
// the cost, as the rest would slow a pass by a fifth.
Sums Evaluate(const InFrame& points, const Circle& c, double* residuals = nullptr, double scale = 1) {
    if (residuals == nullptr) return Evaluate<false>(points, c, residuals, scale);
    return Evaluate<true>(points, c, residuals, scale);
}

constexpr int kMaxIterations = 200;

} // namespace

Geometric GeometricFit(const InFrame& u, Circle start, bool fixedRadius, double residualScale) {
    const int k = fixedRadius ? 2 : 3;
    Circle c = start;
    // The residuals at c and at the circle tried next, which change places as a step is taken.
    // The start's are not kept: it is seldom the solution, and then the caller makes them.
    Table<double> residuals, tried;
    Sums s = Evaluate(u, c);
    double lambda = 1e-6;
    Geometric g;
    while (g.iterations < kMaxIterations) {
        ++g.iterations;
        Eigen::Matrix3d a = s.jtj;
        a.diagonal() *= 1 + lambda;
        Eigen::Vector3d step = Eigen::Vector3d::Zero();
        step.head(k) = a.topLeftCorner(k, k).ldlt().solve(-s.jtr.head(k));
        // What the linear model promises: once that is lost in the rounding of the sum of
        // squares, the minimum is reached (and a million points round it at about 1e-13).
        const double promised = -(2 * step.dot(s.jtr) + step.dot(s.jtj * step));
        if (!(promised > 1e-14 * s.Cost())) break;
        const Circle next{c.x + step(0), c.y + step(1), c.r + step(2)};
        const double size = std::max({std::abs(c.x), std::abs(c.y), std::abs(c.r), 1.0});
        const bool small = step.lpNorm<Eigen::Infinity>() <= 1e-13 * size;
        if (residualScale != 0 && tried.empty()) tried = Table<double>(u.size());
        const Sums t = Evaluate(u, next, tried.data(), residualScale);
        if (t.Cost() <= s.Cost()) {
            c = next;
            s = t;
            std::swap(residuals, tried);
            lambda = std::max(lambda / 10, 1e-12);
            if (small) break;
        } else {
            // Near the minimum rounding alone can refuse a vanishing step: that is the end.
            if (small) break;
            lambda *= 10;
            if (lambda > 1e16) break;
        }
    }
    g.circle = c;
    g.circle.r = std::abs(c.r);
    // A negative radius is the same circle, but not the same residuals.
    if (c.r >= 0 && !residuals.empty()) {
        g.residuals = std::move(residuals);
        g.sums = s.residuals;
    }
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    cov.topLeftCorner(k, k) = s.jtj.topLeftCorner(k, k).inverse();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.covariance[i][j] = cov(i, j);
    return g;
}

Geometric FixedRadiusFit(const InFrame& u, const Moments& m, double radius) {
    const Circle hyper = HyperCircle(m);
    // The points' centroid is m's last row; the starts lie at the given radius from it,
    // towards the Hyper centre and away from it, and at the Hyper centre itself.
    const double cx = m.m[3][1], cy = m.m[3][2];
    double ux = hyper.x - cx, uy = hyper.y - cy;
    const double len = std::hypot(ux, uy);
    if (len > 0) {
        ux /= len;
        uy /= len;
    } else {
        ux = 1;
        uy = 0;
    }
    const Circle starts[] = {{hyper.x, hyper.y, radius},
                             {cx + radius * ux, cy + radius * uy, radius},
                             {cx - radius * ux, cy - radius * uy, radius},
                             {cx - radius * uy, cy + radius * ux, radius},
                             {cx + radius * uy, cy - radius * ux, radius}};
    Geometric best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (const Circle& start : starts) {
        Geometric g = GeometricFit(u, start, true);
        const double cost = Evaluate(u, g.circle).Cost();
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(g);
        }
    }
    return best;
}

} // namespace vozedu::fit::detail
