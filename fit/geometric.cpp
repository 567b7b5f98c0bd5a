// The geometric fits: the circle, or the centre of a circle of given radius, that minimises the
// sum of squared orthogonal distances, by Levenberg-Marquardt with Marquardt's scaling of the
// damping.
//
// The free circle is sought from two algebraic starts, Hyper and Kasa, and the least sum of
// squares taken. From each, the centre and radius are refined directly, which gives their last
// digits; a run that heads for a straight line instead (its radius growing without bound) goes
// on in Chernov and Lesort's parameters A, D, theta of A (x^2 + y^2) + B x + C y + D = 0, with
// B = E cos theta, C = E sin theta, E^2 = 1 + 4 A D, in which a line (A = 0) is an ordinary
// point: the run passes through it to a circle on the other side, or stops at the line when
// that is the least sum. Each run stops when a Gauss-Newton step moves its parameters by no more
// than a few units in their last place, or than the rounding of the residuals lets them be known.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <charconv>
#include <string>
#include <atomic>

#include <Eigen/Dense>

#include "fit/local.h"

namespace vozedu::fit::detail {

namespace {

using Vector = Eigen::Vector3d;
using Matrix = Eigen::Matrix3d;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The square of the cosine between the residuals and the nearest way the circle can move,
// below which the gradient is taken as none.
constexpr double kFlatGradient = 1e-24;

struct Sums {
    ResidualSums residuals;  // their sum of squares is the cost
    Matrix jtj = Matrix::Zero();
    Vector jtr = Vector::Zero();
    // The residuals times their second derivatives, summed: jtj + curvature is half the cost's
    // Hessian, which a point far off the circle (a blunder) makes differ from jtj so much that
    // Gauss-Newton steps close in on the least only by a small share each.
    Matrix curvature = Matrix::Zero();

    double Cost() const { return residuals.sum2; }
    Sums& operator+=(const Sums& other) {
        residuals += other.residuals;
        jtj += other.jtj;
        jtr += other.jtr;
        curvature += other.curvature;
        return *this;
    }
};

Sums Infinite() {
    Sums s;
    s.residuals.sum2 = kInfinity;
    return s;
}

// One point's residual and its derivatives added to the normal equations' running sums.
struct Accumulator {
    double j00 = 0, j01 = 0, j02 = 0, j11 = 0, j12 = 0, j22 = 0, g0 = 0, g1 = 0, g2 = 0;

    void Add(double a, double b, double c, double e) {
        j00 += a * a;
        j01 += a * b;
        j02 += a * c;
        j11 += b * b;
        j12 += b * c;
        j22 += c * c;
        g0 += a * e;
        g1 += b * e;
        g2 += c * e;
    }
    void Into(Sums& s) const {
        s.jtj << j00, j01, j02, j01, j11, j12, j02, j12, j22;
        s.jtr << g0, g1, g2;
    }
};

// A pass over the points at a circle takes them kLanes at a time from the first of its half,
// the k-th point in lane k % kLanes of a vector register, and keeps a partial sum for each lane,
// which are added lane by lane at the end: the order is the same on every machine, whatever its
// registers or threads. Only the last bits of the sums depend on the lanes, as on any order.
constexpr int kLanes = 2;
using Lanes = Eigen::Array<double, kLanes, 1>;

template <bool kKeep>
Sums Evaluate(const InFrame& points, const Circle& c, double* residuals, double scale) {
    return InHalves<Sums>(points.size(), [&](size_t first, size_t count) {
        // Copies the compiler knows no store to the residuals can change.
        const Point* const world = points.points.data();
        const double x0 = points.x0, y0 = points.y0, factor = points.factor;
        const double cx = c.x, cy = c.y, r = c.r;
        Lanes e1 = Lanes::Zero(), e2 = e1, eAbs = e1, ux = e1, uy = e1, uxx = e1, uxy = e1, uyy = e1, uxe = e1,
              uye = e1, w1 = e1, wxx = e1, wxy = e1, wyy = e1;
        Lanes high = Lanes::Constant(-kInfinity), low = Lanes::Constant(kInfinity);
        // weight: 1 in the lanes that hold a point, 0 in those that repeat one at the end.
        const auto add = [&](size_t i, const Lanes& weight, int used) {
            Lanes px, py;
            for (int l = 0; l < kLanes; ++l) {
                // Read straight into the lanes: a point copied whole goes through memory.
                const size_t j = i + static_cast<size_t>(std::min(l, used - 1));
                px(l) = world[j].x;
                py(l) = world[j].y;
            }
            // Each point in the frame as InFrame gives it, so that its residual is Residual's.
            const Lanes dx = (px - x0) * factor - cx, dy = (py - y0) * factor - cy;
            const Lanes d = (dx * dx + dy * dy).sqrt();
            const Lanes e = d - r;
            // The unit vector from the centre; at the centre itself any direction serves, and
            // dx = dy = 0 make it none whatever they are divided by.
            const Lanes inv = d.max(std::numeric_limits<double>::min()).inverse();
            const Lanes vx = dx * inv * weight, vy = dy * inv * weight, we = e * weight;
            e1 += we;
            e2 += we * e;
            ux += vx;
            uy += vy;
            uxx += vx * vx;
            uxy += vx * vy;
            uyy += vy * vy;
            uxe += vx * e;
            uye += vy * e;
            // d's second derivatives by the centre are (I - v v^T) / d.
            const Lanes w = we * inv;
            w1 += w;
            wxx += w * vx * vx;
            wxy += w * vx * vy;
            wyy += w * vy * vy;
            if constexpr (kKeep) {
                for (int l = 0; l < used; ++l) residuals[i + l] = e(l) * scale;
                eAbs += we.abs();
                high = high.max(e);
                low = low.min(e);
            }
        };
        const size_t end = first + count;
        size_t i = first;
        for (; i + kLanes <= end; i += kLanes) add(i, Lanes::Ones(), kLanes);
        if (i < end) {
            const int used = static_cast<int>(end - i);
            Lanes weight = Lanes::Zero();
            weight.head(used).setOnes();
            add(i, weight, used);
        }
        Sums s;
        ResidualSums& t = s.residuals;
        double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sxe = 0, sye = 0, se = 0, sw = 0, swxx = 0, swxy = 0,
               swyy = 0;
        for (int l = 0; l < kLanes; ++l) {
            t.sum2 += e2(l);
            sx += ux(l);
            sy += uy(l);
            sxx += uxx(l);
            sxy += uxy(l);
            syy += uyy(l);
            sxe += uxe(l);
            sye += uye(l);
            se += e1(l);
            sw += w1(l);
            swxx += wxx(l);
            swxy += wxy(l);
            swyy += wyy(l);
            if constexpr (kKeep) {
                t.sumAbs += eAbs(l);
                t.largest = std::max(t.largest, high(l));
                t.smallest = std::min(t.smallest, low(l));
            }
        }
        if constexpr (kKeep) {
            t.n = count;
            t.largestAbs = count > 0 ? std::max(t.largest, -t.smallest) : 0;
        }
        // The derivatives of d - r by (x, y, r) are (-vx, -vy, -1).
        const double n = static_cast<double>(count);
        s.jtj << sxx, sxy, sx, sxy, syy, sy, sx, sy, n;
        s.jtr << -sxe, -sye, -se;
        s.curvature << sw - swxx, -swxy, 0, -swxy, sw - swyy, 0, 0, 0, 0;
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

// ---- the parameters A, D, theta ----

struct Through {
    double a = 0, d = 0, theta = 0;

    double E2() const { return 1 + 4 * a * d; }
    Vector AsVector() const { return {a, d, theta}; }
    static Through Of(const Vector& v) { return {v(0), v(1), v(2)}; }
};

// Scaled so that B^2 + C^2 - 4 A D = 1; none when the equation holds no real circle or line.
std::optional<Through> Normalised(const Algebraic& p) {
    const double n = p.b * p.b + p.c * p.c - 4 * p.a * p.d;
    if (!(n > 0) || !std::isfinite(n)) return std::nullopt;
    const double s = 1 / std::sqrt(n);
    return Through{p.a * s, p.d * s, std::atan2(p.c, p.b)};
}

Through ThroughOf(const Circle& c) {
    // A (x^2 + y^2 - r^2) at the origin, with the difference of squares factored so that a
    // circle passing near the origin keeps its digits.
    const double rho = std::hypot(c.x, c.y);
    return {1 / (2 * c.r), (rho - c.r) * (rho + c.r) / (2 * c.r), std::atan2(-c.y, -c.x)};
}

std::optional<Circle> CircleOf(const Through& t) {
    const double e = std::sqrt(std::max(t.E2(), 0.0));
    const double x = -e * std::cos(t.theta) / (2 * t.a), y = -e * std::sin(t.theta) / (2 * t.a);
    const double r = 1 / (2 * std::abs(t.a));
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(r))) return std::nullopt;
    return Circle{x, y, r};
}

// The distance of a point from the circle is d = 2 P / (1 + Q), P = A z + B x + C y + D,
// Q = sqrt(1 + 4 A P), z = x^2 + y^2, signed by A; its derivatives follow from dd/dP = 1 / Q
// and dd/dA = -d^2 / Q at fixed P.
Sums EvaluateThrough(const InFrame& points, const Through& t) {
    const double e2 = t.E2();
    if (!(e2 > 0) || !std::isfinite(e2)) return Infinite();
    const double e = std::sqrt(e2), b = e * std::cos(t.theta), c = e * std::sin(t.theta);
    return InHalves<Sums>(points.size(), [&](size_t first, size_t count) {
        Accumulator acc;
        Sums s;
        for (size_t i = first; i < first + count; ++i) {
            const Point p = points[i];
            const double z = p.x * p.x + p.y * p.y;
            const double pp = t.a * z + b * p.x + c * p.y + t.d;
            const double q = std::sqrt(std::max(0.0, 1 + 4 * t.a * pp));
            const double d = 2 * pp / (1 + q);
            const double w = (b * p.x + c * p.y) / e2;  // (x cos theta + y sin theta) / E
            const double inv = q > 0 ? 1 / q : 0;
            s.residuals.sum2 += d * d;
            acc.Add((z + 2 * t.d * w - d * d) * inv, (1 + 2 * t.a * w) * inv, (b * p.y - c * p.x) * inv, d);
        }
        acc.Into(s);
        return s;
    });
}

// ---- Levenberg-Marquardt ----

enum class Outcome { Converged, OutOfSteps, Stuck, Away };

// Minimises from p, where at holds the sums, until the undamped step is within the model's
// tolerance, as the parameters are then known to their rounding. model.Try(p) evaluates at p,
// keeping what it needs should p be taken, and model.Accept() takes the p tried last; model.Tolerance(p, cov) is how far a step may move each
// parameter and still count as none; model.Away(p) tells a run that has left the model's reach;
// model.CostRounding(p, cost) is how far the rounding of the residuals can move the cost.
// steps counts every step tried, up to maxSteps.
//
// The steps are Levenberg-Marquardt's on the cost's own Hessian where that is positive
// definite (jtj plus the residuals' curvature), so that a least with large residuals is closed
// in on at Newton's pace, and on jtj elsewhere. The damping is relative to jtj's diagonal and
// moves with the ratio of the fall to the fall its quadratic model promised; a run whose damped
// step no longer moves p beyond its rounding is judged by its gradient there instead of
// ending as stuck: a trust region shrunk to the rounding has found the least it can.
template <class Model>
Outcome Minimise(Model& model, Vector& p, Sums& at, int& steps, int maxSteps, const std::atomic<bool>* cancel) {
    double lambda = 1e-6;
    double lastUnjudged = kInfinity;
    for (;;) {
        CheckCancel(cancel);
        // A cost that is no number comes of a point that is none, written while the fit ran.
        if (std::isnan(at.Cost())) throw FitError(FitErrc::NotFinite);
        if (!std::isfinite(at.Cost())) return Outcome::Stuck;
        const Eigen::LDLT<Matrix> ldlt(at.jtj);
        // Newton's matrix where it is positive definite, Gauss-Newton's elsewhere.
        Matrix h = at.jtj + at.curvature;
        const Eigen::LDLT<Matrix> newton(h);
        const bool curved = newton.info() == Eigen::Success && (newton.vectorD().array() > 0).all();
        if (!curved) h = at.jtj;
        const Vector undamped = curved ? newton.solve(-at.jtr) : ldlt.solve(-at.jtr);
        const Vector tolerance = model.Tolerance(p, ldlt.solve(Matrix::Identity()));
        const double beyond = (undamped.array().abs() / tolerance.array()).maxCoeff();
        const double rounding = 64 * model.CostRounding(p, at.Cost());
        const auto promised = [&](const Vector& step, const Matrix& model2) {
            return -(2 * step.dot(at.jtr) + step.dot(model2 * step));
        };
        if (beyond <= 1) {
            // Points on the circle to their last digit: the last step may still reach residuals
            // of none at all, where the cost tells it apart (a pass that a noisy set is spared).
            if (beyond > 0 && at.Cost() <= rounding) {
                const Sums t = model.Try(p + undamped);
                if (t.Cost() < at.Cost()) {
                    model.Accept();
                    p += undamped;
                    at = t;
                }
            }
            return Outcome::Converged;
        }
        if (model.Away(p)) return Outcome::Away;
        if (steps >= maxSteps) return Outcome::OutOfSteps;
        ++steps;
        if (!(promised(undamped, h) > rounding)) {
            // The cost cannot tell a step this small from its own rounding, so the model is
            // trusted while its steps shrink; once they do not, they are rounding too.
            if (!(beyond < lastUnjudged)) return Outcome::Converged;
            lastUnjudged = beyond;
            const Sums t = model.Try(p + undamped);
            if (!std::isfinite(t.Cost())) return Outcome::Stuck;
            model.Accept();
            p += undamped;
            at = t;
            continue;
        }
        Matrix damped = h;
        damped.diagonal() += lambda * at.jtj.diagonal();
        const Vector step = damped.ldlt().solve(-at.jtr);
        const Sums t = model.Try(p + step);
        const double fall = at.Cost() - t.Cost(), hoped = promised(step, h);
        if (fall >= 0) {
            model.Accept();
            p += step;
            at = t;
            if (fall > 0.75 * hoped) lambda = std::max(lambda / 10, 1e-15);
            else if (fall < 0.25 * hoped) lambda *= 4;
            continue;
        }
        lambda = std::max(lambda * 10, 1e-9);
        if ((step.array().abs() <= tolerance.array()).all() || lambda > 1e16) {
            // No step beyond the rounding lowers the cost: that is the least where the
            // gradient is nothing beside the cost (the residuals all but orthogonal to every
            // way the circle can move), and a genuine failure otherwise.
            return promised(undamped, h) <= kFlatGradient * at.Cost() ? Outcome::Converged : Outcome::Stuck;
        }
    }
}

// Each residual is rounded by about an ulp of the size of the coordinates it is made from, which
// moves the sum of their squares by twice that times the sum of their magnitudes, at most
// sqrt(n cost).
double CostRounding(size_t n, double size, double cost) {
    return 2 * kEpsilon * size * std::sqrt(static_cast<double>(n) * cost) + kEpsilon * cost;
}

// A step within a few units in the last place of the largest parameter, or within what the
// rounding of the residuals (about an ulp of that size each) leaves uncertain in it.
Vector RoundingTolerance(double size, const Matrix& cov) {
    const double ulp = std::nextafter(size, kInfinity) - size;
    Vector t;
    for (int i = 0; i < 3; ++i) t(i) = 4 * ulp + 4 * kEpsilon * size * std::sqrt(std::max(cov(i, i), 0.0));
    return t;
}

// The normal equations with parameter i held: its equation made trivial, so that its step is
// zero.
Sums Holding(Sums s, int i) {
    s.jtj.row(i).setZero();
    s.jtj.col(i).setZero();
    s.jtj(i, i) = 1;
    s.jtr(i) = 0;
    s.curvature.row(i).setZero();
    s.curvature.col(i).setZero();
    return s;
}

// The centre and radius as parameters; with a fixed radius only the centre moves.
class CentreRadius {
public:
    CentreRadius(const InFrame& u, bool fixedRadius, double residualScale, double far)
        : u_(u), fixed_(fixedRadius), scale_(residualScale), far_(far) {}

    // The residuals are written over those of the circle taken last: a step refused, which is
    // seldom near the solution where the last steps are taken, costs them, and the caller's
    // pass makes them if no step is taken after it; one table of them is made, not two.
    Sums Try(const Vector& p) {
        if (scale_ != 0 && residuals_.empty()) residuals_ = Table<double>(u_.size());
        Sums s = Evaluate(u_, CircleAt(p), scale_ != 0 ? residuals_.data() : nullptr, scale_);
        haveKept_ = false;
        return Free(s);
    }
    Sums Start(const Circle& c) { return Free(Evaluate(u_, c)); }
    void Accept() { haveKept_ = scale_ != 0; }
    static double Size(const Vector& p) { return std::max({std::abs(p(0)), std::abs(p(1)), std::abs(p(2)), 1.0}); }
    Vector Tolerance(const Vector& p, const Matrix& cov) const { return RoundingTolerance(Size(p), cov); }
    double CostRounding(const Vector& p, double cost) const { return detail::CostRounding(u_.size(), Size(p), cost); }
    bool Away(const Vector& p) const { return !(std::abs(p(2)) <= far_); }

    // The residuals of the circle last taken, if kept.
    Table<double> TakeResiduals() { return haveKept_ ? std::move(residuals_) : Table<double>(); }
    static Circle CircleAt(const Vector& p) { return {p(0), p(1), p(2)}; }

private:
    Sums Free(const Sums& s) const { return fixed_ ? Holding(s, 2) : s; }

    const InFrame& u_;
    bool fixed_;
    double scale_;
    double far_;
    Table<double> residuals_;
    bool haveKept_ = false;  // residuals_ are the last circle taken's
};

// With a fixed radius, A is held: then D and theta place a large circle as well as a line,
// where the centre's coordinates are ill-conditioned, as its residuals are nearly linear in them.
class ThroughModel {
public:
    explicit ThroughModel(const InFrame& u, bool fixedRadius = false) : u_(u), fixed_(fixedRadius) {}
    Sums Try(const Vector& p) const {
        const Sums s = EvaluateThrough(u_, Through::Of(p));
        return fixed_ ? Holding(s, 0) : s;
    }
    void Accept() const {}
    // A free run only finds the way to the solution, whose centre and radius are refined
    // afterwards; with a fixed radius it is the solution, to the last digits of D and theta.
    Vector Tolerance(const Vector& p, const Matrix& cov) const {
        if (fixed_) return RoundingTolerance(std::max({1.0, std::abs(p(1)), std::abs(p(2))}), cov);
        return 1e-10 * (Vector::Ones() + p.cwiseAbs());
    }
    bool Away(const Vector&) const { return false; }
    // P's terms are of the size of A, B, C and D in the frame where the points lie within 1.
    double CostRounding(const Vector& p, double cost) const {
        return detail::CostRounding(u_.size(), 1 + std::abs(p(0)) + std::abs(p(1)), cost);
    }

private:
    const InFrame& u_;
    bool fixed_;
};

// The centre-and-radius refinement holds its digits up to this radius, in the frame where the
// points lie within about 1 of the origin; a run beyond it, or longer than kDirectSteps, is
// taken to be heading for a line.
constexpr double kFarRadius = 1e8;
constexpr int kDirectSteps = 60;
// A fixed radius beyond this, in that frame, is fitted in D and theta.
constexpr double kNearRadius = 4;

struct Run {
    Circle circle;
    Sums sums = Infinite();
    bool converged = false;
    bool line = false;  // the least sum is a straight line's
    bool direct = false;  // converged without passing through A, D, theta
    Outcome outcome = Outcome::Stuck;  // how its last minimisation ended
    int steps = 0;                     // at that end, counted over every start
    Table<double> residuals;
};

// The centre and radius refined from c; Run::converged unless the steps ran out or it left.
Run Refine(const InFrame& u, const Circle& c, int& steps, int maxSteps, double far, double residualScale,
           const std::atomic<bool>* cancel) {
    CentreRadius model(u, false, residualScale, far);
    Vector p(c.x, c.y, c.r);
    Run run;
    run.sums = model.Start(c);
    run.outcome = Minimise(model, p, run.sums, steps, maxSteps, cancel);
    run.steps = steps;
    run.converged = run.outcome == Outcome::Converged;
    run.circle = CentreRadius::CircleAt(p);
    run.residuals = model.TakeResiduals();
    return run;
}

Run RunFrom(const InFrame& u, const Algebraic& start, int& steps, int maxSteps, double residualScale,
            const std::atomic<bool>* cancel) {
    const std::optional<Through> through = Normalised(start);
    if (!through) return {};
    Through t = *through;
    if (const std::optional<Circle> c = CircleOf(t); c && c->r <= kFarRadius) {
        Run run = Refine(u, *c, steps, std::min(maxSteps, steps + kDirectSteps), kFarRadius, residualScale, cancel);
        if (run.converged) {
            run.direct = true;
            return run;
        }
        t = ThroughOf(run.circle);
    }
    ThroughModel model(u);
    Vector p = t.AsVector();
    Sums at = EvaluateThrough(u, t);
    const Outcome outcome = Minimise(model, p, at, steps, maxSteps, cancel);
    t = Through::Of(p);
    if (outcome == Outcome::Converged) {
        const Sums line = EvaluateThrough(u, {0, t.d, t.theta});
        if (line.Cost() <= at.Cost() * (1 + 64 * kEpsilon)) {
            // At a line the sum's slope in A vanishes whether the line is its least or a saddle
            // between circles on either side: a run from a bend either way that ends lower,
            // beyond the rounding, goes on from there. Otherwise the least is the line's.
            const double lower = line.Cost() - 64 * model.CostRounding(p, line.Cost());
            bool bent = false;
            for (const double bend : {1e-3, -1e-3}) {
                Vector q(bend, t.d, t.theta);
                Sums there = EvaluateThrough(u, Through::Of(q));
                if (Minimise(model, q, there, steps, maxSteps, cancel) == Outcome::Converged && there.Cost() < lower &&
                    (!bent || there.Cost() < at.Cost())) {
                    bent = true;
                    p = q;
                    at = there;
                }
            }
            if (!bent) {
                Run run;
                run.sums = line;
                run.converged = true;
                run.line = true;
                run.outcome = Outcome::Converged;
                return run;
            }
            t = Through::Of(p);
        }
    }
    const std::optional<Circle> c = CircleOf(t);
    if (!c) return {};
    return Refine(u, *c, steps, maxSteps, kInfinity, residualScale, cancel);
}

// The shortest text that reads back as the same double.
std::string Shortest(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// Why no run converged, with the best circle one reached, for an inspector to judge.
[[noreturn]] void NotConverged(const Run& best, const Frame& frame, int maxIterations) {
    if (!std::isfinite(best.sums.Cost())) throw FitError(FitErrc::NotConverged);
    const Circle c = frame.ToWorld({best.circle.x, best.circle.y, std::abs(best.circle.r)});
    std::string why = "the best circle found, centre (" + Shortest(c.x) + ", " + Shortest(c.y) + ") and radius " +
                      Shortest(c.r) + ", is no minimum: ";
    why += best.outcome == Outcome::OutOfSteps
               ? "its sum of squares was still falling after " + std::to_string(maxIterations) +
                     (maxIterations == 1 ? " step" : " steps")
               : "no step lowers its sum of squares, yet the sum still slopes there";
    throw FitError(FitErrc::NotConverged, why);
}

// (c - m)^T J^T J (c - m): how much the linear model at m says c costs more.
double ModelDistance(const Run& at, const Circle& c) {
    const Vector v(c.x - at.circle.x, c.y - at.circle.y, c.r - at.circle.r);
    return v.dot(at.sums.jtj * v);
}

Geometric Result(Run run, int steps, bool fixedRadius, const Frame& frame, int maxIterations) {
    if (!run.converged) NotConverged(run, frame, maxIterations);
    if (run.line) throw FitError(FitErrc::StraightLine);
    Geometric g;
    g.iterations = steps;
    g.circle = run.circle;
    g.circle.r = std::abs(run.circle.r);
    // A negative radius is the same circle, but not the same residuals.
    if (run.circle.r >= 0 && !run.residuals.empty()) {
        g.residuals = std::move(run.residuals);
        g.sums = run.sums.residuals;
    }
    const int k = fixedRadius ? 2 : 3;
    Matrix cov = Matrix::Zero();
    cov.topLeftCorner(k, k) = run.sums.jtj.topLeftCorner(k, k).inverse();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.covariance[i][j] = cov(i, j);
    return g;
}

} // namespace

Geometric GeometricFit(const InFrame& u, const Moments& m, const Frame& frame, int maxIterations,
                       double residualScale, const std::atomic<bool>* cancel) {
    int steps = 0;
    const Algebraic hyper = HyperAlgebraic(m), kasa = KasaAlgebraic(m);
    Run best = RunFrom(u, hyper, steps, maxIterations, residualScale, cancel);
    // A second start that lies within a millionth of the radius of the first run's solution,
    // where the cost is its quadratic model to that part, or nearer that solution by the model
    // than the first start did, leads there too: on clean data, the usual case, it is not run.
    bool second = true;
    if (best.converged && best.direct) {
        const std::optional<Circle> h = CircleOf(Normalised(hyper).value_or(Through{}));
        const std::optional<Circle> k = CircleOf(Normalised(kasa).value_or(Through{}));
        const auto near = [&](const Circle& c) {
            const Circle& m = best.circle;
            return std::max({std::abs(c.x - m.x), std::abs(c.y - m.y), std::abs(c.r - m.r)}) <=
                   1e-6 * std::max(std::abs(m.r), 1.0);
        };
        second = !(k && (near(*k) || (h && ModelDistance(best, *k) <= ModelDistance(best, *h))));
    }
    // The least converged sum wins; without one, the least sum reached tells the failure.
    const auto take = [&best](Run other) {
        if (other.converged != best.converged ? other.converged : other.sums.Cost() < best.sums.Cost())
            best = std::move(other);
    };
    if (second) {
        // The other starts' residuals are not kept: where one wins, the caller makes them.
        take(RunFrom(u, kasa, steps, steps + maxIterations, 0, cancel));
        // Starts that disagree mean points far off any circle the others fit, whose pull the
        // algebraic fits feel most: the circle of three points with the least median residual
        // lies near the many, and from there the run finds the least that leaves them least.
        if (const std::optional<Circle> c = LeastMedianCircle(u, cancel)) {
            const Algebraic through{1, -2 * c->x, -2 * c->y, (c->x - c->r) * (c->x + c->r) + c->y * c->y};
            take(RunFrom(u, through, steps, steps + maxIterations, 0, cancel));
        }
    }
    return Result(std::move(best), steps, false, frame, maxIterations);
}

Geometric FixedRadiusFit(const InFrame& u, const Moments& m, const Frame& frame, double radius, int maxIterations,
                         const std::atomic<bool>* cancel) {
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
    Run best;
    best.sums = Infinite();
    int steps = 0;
    for (const Circle& start : starts) {
        CentreRadius model(u, true, 0, kInfinity);
        Vector p(start.x, start.y, start.r);
        Run run;
        run.sums = model.Start(start);
        const int before = steps;
        if (radius <= kNearRadius) {
            run.outcome = Minimise(model, p, run.sums, steps, before + maxIterations, cancel);
            run.circle = CentreRadius::CircleAt(p);
        } else {
            ThroughModel through(u, true);
            Vector t = ThroughOf(start).AsVector();
            Sums at = through.Try(t);
            run.outcome = Minimise(through, t, at, steps, before + maxIterations, cancel);
            const std::optional<Circle> c = CircleOf(Through::Of(t));
            if (!c) continue;
            run.circle = {c->x, c->y, radius};
            // The standard errors are those of the centre's coordinates.
            run.sums = model.Start(run.circle);
        }
        run.converged = run.outcome == Outcome::Converged;
        if (run.converged != best.converged ? run.converged : run.sums.Cost() < best.sums.Cost())
            best = std::move(run);
    }
    return Result(std::move(best), steps, true, frame, maxIterations);
}

} // namespace vozedu::fit::detail
