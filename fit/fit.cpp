// The methods' common frame: the checks, the local frame, the statistics of a fitted circle,
// and the robust choice of inliers.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "fit/fit.h"
#include "fit/local.h"
#include "fit/roundness.h"

namespace vozedu::fit {

namespace {

constexpr std::array<std::pair<Method, std::string_view>, 6> kNames = {{
    {Method::Lsq, "lsq"},
    {Method::Hyper, "hyper"},
    {Method::Kasa, "kasa"},
    {Method::Mcc, "mcc"},
    {Method::Mic, "mic"},
    {Method::Mzc, "mzc"},
}};

bool Finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Fewer than three distinct points is told apart from three on a line, since the cure differs.
bool ThreeDistinct(std::span<const Point> points) {
    if (points.size() < 3) return false;
    const auto same = [](Point a, Point b) { return a.x == b.x && a.y == b.y; };
    size_t i = 1;
    while (i < points.size() && same(points[i], points[0])) ++i;
    if (i >= points.size()) return false;  // also no points at all
    const Point second = points[i];
    for (++i; i < points.size(); ++i)
        if (!same(points[i], points[0]) && !same(points[i], second)) return true;
    return false;
}

// On one line when the largest distance across the principal axis is no more than the
// rounding of the coordinates as typed, or a trillionth of the length along it.
bool OnOneLine(const detail::Local& local) {
    const detail::InFrame u = local.Points();
    const size_t n = u.size();
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += u[i].x;
        my += u[i].y;
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point p = u[i];
        sxx += (p.x - mx) * (p.x - mx);
        syy += (p.y - my) * (p.y - my);
        sxy += (p.x - mx) * (p.y - my);
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double c = std::cos(angle), s = std::sin(angle);
    double across = 0, along = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point p = u[i];
        across = std::max(across, std::abs(-s * (p.x - mx) + c * (p.y - my)));
        along = std::max(along, std::abs(c * (p.x - mx) + s * (p.y - my)));
    }
    const double rounding = 8 * std::numeric_limits<double>::epsilon() * local.frame.worldMagnitude /
                            local.frame.Scale();
    return across <= 1e-12 * along + rounding;
}

void CheckPositive(std::optional<double> value, const char* what) {
    if (value && !(std::isfinite(*value) && *value > 0))
        throw FitError(FitErrc::NotPositive, what);
}

// The statistics from the residuals' sums.
void SetStatistics(FitResult& result, const detail::ResidualSums& s) {
    const auto n = static_cast<double>(s.n);
    result.maxDeviation = s.largestAbs;
    result.rms = std::sqrt(s.sum2 / n);
    result.sigma = s.n > 3 ? std::sqrt(s.sum2 / (n - 3)) : std::numeric_limits<double>::quiet_NaN();
    result.meanDeviation = s.sumAbs / n;
    result.roundness = s.largest - s.smallest;
    // Adding zero keeps a residual of -0 from showing as a peak of -0.
    result.ronp = s.largest + 0.0;
    result.ronv = 0.0 - s.smallest;
    result.ront = result.roundness;
    result.ronq = result.rms;
}

FitResult WithCircle(Method method, const detail::Local& local, const Circle& localCircle) {
    FitResult result;
    result.method = method;
    result.circle = local.frame.ToWorld(localCircle);
    return result;
}

// Residuals of every point, statistics over the points marked used (all when used is empty).
FitResult Evaluate(Method method, const detail::Local& local, const Circle& localCircle,
                   const std::vector<bool>& used) {
    FitResult result = WithCircle(method, local, localCircle);
    const double scale = local.frame.Scale();
    const detail::InFrame u = local.Points();
    result.residuals = Table<double>(u.size());
    const detail::ResidualSums s =
        detail::InHalves<detail::ResidualSums>(u.size(), [&](size_t first, size_t count) {
            detail::ResidualSums t;
            for (size_t i = first; i < first + count; ++i) {
                const double d = Residual(localCircle, u[i]) * scale;
                result.residuals[i] = d;
                if (used.empty() || used[i]) t.Add(d);
            }
            return t;
        });
    SetStatistics(result, s);
    return result;
}

// (J^T J)^-1 has no unit, since J holds derivatives of distances by lengths.
void SetStandardErrors(FitResult& result, const detail::Geometric& g) {
    const double s2 = result.sigma * result.sigma;
    result.standardErrors = StandardErrors{std::sqrt(s2 * g.covariance[0][0]),
                                           std::sqrt(s2 * g.covariance[1][1]),
                                           std::sqrt(s2 * g.covariance[2][2])};
    result.iterations = g.iterations;
}

void SetReference(FitResult& result, const detail::Reference& ref, const detail::Local& local,
                  std::span<const int64_t> indexOf) {
    const double scale = local.frame.Scale();
    for (const int64_t i : ref.defining)
        result.definingPoints.push_back(indexOf.empty() ? i : indexOf[static_cast<size_t>(i)]);
    std::sort(result.definingPoints.begin(), result.definingPoints.end());
    if (result.method == Method::Mzc) {
        result.innerRadius = ref.inner * scale;
        result.outerRadius = ref.outer * scale;
        result.roundness = (ref.outer - ref.inner) * scale;
        result.ront = result.roundness;
    }
}

// The method on points already in their frame; used marks the points it fits (all if empty),
// and indexOf maps the fitted subset back to the points' indexes.
FitResult FitLocal(const detail::Local& local, const FitOptions& options,
                   const std::vector<bool>& used) {
    detail::Local subset;
    const detail::Local* fitted = &local;
    std::vector<int64_t> indexOf;
    if (!used.empty()) {
        subset.frame = local.frame;
        std::vector<Point> chosen;
        for (size_t i = 0; i < used.size(); ++i)
            if (used[i]) {
                chosen.push_back(local.u[i]);
                indexOf.push_back(static_cast<int64_t>(i));
            }
        subset.u = Table<Point>(std::span<const Point>(chosen));
        fitted = &subset;
    }
    const detail::InFrame u = fitted->Points();
    const double scale = local.frame.Scale();
    const auto moments = [&] { return fitted == &local ? local.moments : detail::MomentsOf(fitted->u); };
    switch (options.method) {
    case Method::Lsq: {
        const detail::Moments m = moments();
        // Fitting all the points, the fit's own residuals and their sums are the result's.
        detail::Geometric g =
            options.radius ? detail::FixedRadiusFit(u, m, *options.radius / scale)
                           : detail::GeometricFit(u, detail::HyperCircle(m), false, used.empty() ? scale : 0);
        FitResult result;
        if (g.residuals.empty()) {
            result = Evaluate(options.method, local, g.circle, used);
        } else {
            result = WithCircle(options.method, local, g.circle);
            result.residuals = std::move(g.residuals);
            SetStatistics(result, g.sums.Scaled(scale));
        }
        SetStandardErrors(result, g);
        return result;
    }
    case Method::Hyper:
        return Evaluate(options.method, local, detail::HyperCircle(moments()), used);
    case Method::Kasa:
        return Evaluate(options.method, local, detail::KasaCircle(moments()), used);
    case Method::Mcc:
    case Method::Mic:
    case Method::Mzc: {
        const std::span<const Point> table = fitted->u;
        const detail::Reference ref = options.method == Method::Mcc ? detail::MinimumCircumscribed(table)
                                      : options.method == Method::Mic ? detail::MaximumInscribed(table)
                                                                      : detail::MinimumZone(table);
        FitResult result = Evaluate(options.method, local, ref.circle, used);
        SetReference(result, ref, local, indexOf);
        return result;
    }
    }
    throw FitError(FitErrc::UnknownMethod);
}

// Checks a subset the way Prepare checks the whole input, with words for the inliers.
void CheckInliers(const detail::Local& local, const std::vector<bool>& used) {
    std::vector<Point> chosen;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i]) chosen.push_back(local.u[i]);
    if (!ThreeDistinct(chosen))
        throw FitError(FitErrc::FewInlierPoints);
    detail::Local subset{local.frame, {}, Table<Point>(std::span<const Point>(chosen)), {}};
    if (OnOneLine(subset)) throw FitError(FitErrc::InliersOnOneLine);
}

std::vector<bool> Within(std::span<const Point> u, const Circle& c, double distance) {
    std::vector<bool> in(u.size());
    for (size_t i = 0; i < u.size(); ++i) in[i] = std::abs(Residual(c, u[i])) <= distance;
    return in;
}

// RANSAC over three-point circles, with the number of draws that finds an all-inlier triple
// with probability 0.999 at the best inlier share seen so far.
bool TwoPointCircle(Point a, Point b, double radius, bool left, Circle& out) {
    const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
    if (!(d2 > 0) || d2 > 4 * radius * radius) return false;
    const double h = std::sqrt(radius * radius / d2 - 0.25) * (left ? 1 : -1);
    out = {(a.x + b.x) / 2 - h * dy, (a.y + b.y) / 2 + h * dx, radius};
    return true;
}

// radius 0: the candidates' own radii.
Circle BestCandidate(std::span<const Point> u, double distance, double radius) {
    detail::Random random(0x766f7a656475);  // "vozedu"
    const uint64_t n = u.size();
    Circle best;
    size_t bestCount = 0;
    double bestSum = std::numeric_limits<double>::infinity();
    constexpr int kMaxDraws = 2000;
    int needed = kMaxDraws;
    for (int draw = 0; draw < needed; ++draw) {
        const uint64_t i = random.Below(n), j = random.Below(n), k = random.Below(n);
        Circle c;
        if (radius > 0) {
            // Two points fix a circle of the given radius, on either side of them.
            if (!TwoPointCircle(u[i], u[j], radius, k % 2 == 0, c)) continue;
        } else if (i == j || j == k || i == k || !detail::Circumcircle(u[i], u[j], u[k], c)) {
            continue;
        }
        size_t count = 0;
        double sum = 0;
        for (const Point p : u) {
            const double d = std::abs(Residual(c, p));
            if (d <= distance) {
                ++count;
                sum += d * d;
            }
        }
        if (count > bestCount || (count == bestCount && sum < bestSum)) {
            best = c;
            bestCount = count;
            bestSum = sum;
            const double share = static_cast<double>(count) / static_cast<double>(n);
            const double miss = 1 - share * share * share;
            if (miss <= 0) break;
            needed = std::min<int>(kMaxDraws, static_cast<int>(std::ceil(std::log(1e-3) / std::log(miss))) + 16);
        }
    }
    if (bestCount < 3) throw FitError(FitErrc::FewInlierPoints);
    return best;
}

std::vector<bool> ChooseInliers(const detail::Local& local, double distance, double radius) {
    const Circle start = BestCandidate(local.u, distance, radius);
    std::vector<bool> used = Within(local.u, start, distance);
    for (int round = 0; round < 100; ++round) {
        CheckInliers(local, used);
        std::vector<Point> chosen;
        for (size_t i = 0; i < used.size(); ++i)
            if (used[i]) chosen.push_back(local.u[i]);
        const detail::Moments m = detail::MomentsOf(chosen);
        const detail::InFrame inFrame(chosen);
        const detail::Geometric g = radius > 0 ? detail::FixedRadiusFit(inFrame, m, radius)
                                               : detail::GeometricFit(inFrame, detail::HyperCircle(m), false);
        std::vector<bool> next = Within(local.u, g.circle, distance);
        if (next == used) break;
        used = std::move(next);
    }
    CheckInliers(local, used);
    return used;
}

} // namespace

namespace detail {

ResidualSums& ResidualSums::operator+=(const ResidualSums& o) {
    sum2 += o.sum2;
    sumAbs += o.sumAbs;
    largest = std::max(largest, o.largest);
    smallest = std::min(smallest, o.smallest);
    largestAbs = std::max(largestAbs, o.largestAbs);
    n += o.n;
    return *this;
}

ResidualSums ResidualSums::Scaled(double powerOfTwo) const {
    ResidualSums s = *this;
    s.sum2 *= powerOfTwo * powerOfTwo;
    s.sumAbs *= powerOfTwo;
    s.largest *= powerOfTwo;
    s.smallest *= powerOfTwo;
    s.largestAbs *= powerOfTwo;
    return s;
}

double Frame::Scale() const { return std::ldexp(1.0, exponent); }


Circle Frame::ToWorld(const Circle& c) const {
    return {x0 + std::ldexp(c.x, exponent), y0 + std::ldexp(c.y, exponent), std::ldexp(c.r, exponent)};
}

// The factor is a power of two: the scaling is exact, and a product is quicker than ldexp.
InFrame::InFrame(std::span<const Point> world, const Frame& f)
    : points(world), x0(f.x0), y0(f.y0), factor(std::ldexp(1.0, -f.exponent)) {}

Local Prepare(std::span<const Point> points, bool withTable) {
    if (!ThreeDistinct(points)) {
        if (!std::all_of(points.begin(), points.end(), Finite)) throw FitError(FitErrc::NotFinite);
        throw FitError(FitErrc::FewPoints);
    }
    Local local;
    struct Extent {
        double sx = 0, sy = 0;
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        Extent& operator+=(const Extent& o) {
            sx += o.sx;
            sy += o.sy;
            minX = std::min(minX, o.minX);
            maxX = std::max(maxX, o.maxX);
            minY = std::min(minY, o.minY);
            maxY = std::max(maxY, o.maxY);
            return *this;
        }
    };
    const Extent e = InHalves<Extent>(points.size(), [&](size_t first, size_t count) {
        Extent t;
        for (const Point p : points.subspan(first, count)) {
            t.sx += p.x;
            t.sy += p.y;
            t.minX = std::min(t.minX, p.x);
            t.maxX = std::max(t.maxX, p.x);
            t.minY = std::min(t.minY, p.y);
            t.maxY = std::max(t.maxY, p.y);
        }
        return t;
    });
    if (!std::isfinite(e.sx + e.sy + e.minX + e.maxX + e.minY + e.maxY))
        throw FitError(FitErrc::NotFinite);
    const double n = static_cast<double>(points.size());
    Frame& f = local.frame;
    f.worldMagnitude = std::max({-e.minX, e.maxX, -e.minY, e.maxY});
    f.x0 = e.sx / n;
    f.y0 = e.sy / n;
    std::frexp(std::max({e.maxX - f.x0, f.x0 - e.minX, e.maxY - f.y0, f.y0 - e.minY}), &f.exponent);
    local.world = points;
    if (withTable) local.u = Table<Point>(points.size());
    const InFrame u(points, f);
    const MomentSums sums = InHalves<MomentSums>(points.size(), [&](size_t first, size_t count) {
        MomentSums t;
        for (size_t i = first; i < first + count; ++i) {
            const Point q = u[i];
            if (withTable) local.u[i] = q;
            t.Add(q);
        }
        return t;
    });
    local.moments = sums.Over(points.size());
    // The covariance's eigenvalues settle the clear cases at once; their rounding is about
    // 1e-16 of the larger, so only a ratio near that needs the exact look across the line.
    const auto& m = local.moments.m;
    const double mu = m[1][3], mv = m[2][3];
    const double cuu = m[1][1] - mu * mu, cvv = m[2][2] - mv * mv, cuv = m[1][2] - mu * mv;
    const double larger = (cuu + cvv) / 2 + std::hypot((cuu - cvv) / 2, cuv);
    const double smaller = (cuu * cvv - cuv * cuv) / larger;
    if (!(smaller > 1e-10 * larger) && OnOneLine(local)) throw FitError(FitErrc::OnOneLine);
    return local;
}

uint64_t Random::Next() {
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t Random::Below(uint64_t n) {
    // The remainder's bias is below n / 2^64: nothing for any count of points.
    return Next() % n;
}

} // namespace detail

FitError::FitError(FitErrc code, std::string param)
    : std::runtime_error(EnglishText(code, param)), code_(code), param_(std::move(param)) {}

std::string EnglishText(FitErrc code, std::string_view param) {
    switch (code) {
    case FitErrc::NotPositive:
        return std::string("The ") +
               (param == "radius" ? "radius" : param == "filter" ? "filter cut-off" : "inlier distance") +
               " must be a positive finite number";
    case FitErrc::UnknownMethod: return "Unknown method";
    case FitErrc::FewPoints: return "Fewer than three distinct points";
    case FitErrc::NotFinite: return "A coordinate is not a finite number";
    case FitErrc::OnOneLine: return "All points lie on one line";
    case FitErrc::FewInlierPoints: return "Fewer than three distinct points lie within the inlier distance";
    case FitErrc::InliersOnOneLine: return "The points within the inlier distance lie on one line";
    case FitErrc::FixedRadiusNeedsLsq: return "A fixed radius goes with the lsq method only";
    case FitErrc::NotFoundExactly:
        return std::string("The ") + (param == "mic" ? "maximum inscribed circle" : "minimum zone") +
               " could not be found exactly for these points";
    case FitErrc::NotRound:
        return "The points do not go round their centre (a gap of more than an eighth of a turn): "
               "no closed profile to filter or to take harmonics of";
    }
    return "Unknown error";
}

std::string_view MethodName(Method m) {
    for (const auto& [method, name] : kNames)
        if (method == m) return name;
    return "?";
}

std::optional<Method> MethodFromName(std::string_view name) {
    for (const auto& [method, text] : kNames)
        if (text == name) return method;
    return std::nullopt;
}

double Residual(const Circle& c, const Point& p) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return std::sqrt(dx * dx + dy * dy) - c.r;
}

FitResult Fit(std::span<const Point> points, const FitOptions& options, const RoundnessOptions& roundness) {
    CheckPositive(options.radius, "radius");
    CheckPositive(options.inliers, "inliers");
    CheckPositive(roundness.filter, "filter");
    if (options.radius && options.method != Method::Lsq)
        throw FitError(FitErrc::FixedRadiusNeedsLsq);
    const bool reference = options.method == Method::Mcc || options.method == Method::Mic || options.method == Method::Mzc;
    const detail::Local local = detail::Prepare(points, reference || options.inliers);
    const double scale = local.frame.Scale();
    std::vector<bool> used;
    if (options.inliers) used = ChooseInliers(local, *options.inliers / scale, options.radius.value_or(0) / scale);
    if (!roundness.filter && roundness.harmonics <= 0) {
        FitResult result = FitLocal(local, options, used);
        result.inliers = std::move(used);
        return result;
    }

    // The profile is about the least-squares circle of the points the method fits.
    const FitOptions lsq{Method::Lsq, {}, {}};
    FitResult result = FitLocal(local, lsq, used);
    std::vector<Point> chosen;
    std::vector<size_t> indexOf;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i]) {
            chosen.push_back(points[i]);
            indexOf.push_back(i);
        }
    const std::span<const Point> profile = used.empty() ? points : std::span<const Point>(chosen);
    ProfileAnalysis analysis = AnalyseProfile(profile, result.circle, roundness.filter, roundness.harmonics);
    if (roundness.filter) {
        Table<Point> filtered(points.size());
        if (used.empty()) {
            filtered = std::move(analysis.filtered);
        } else {
            std::copy(points.begin(), points.end(), filtered.begin());
            for (size_t j = 0; j < indexOf.size(); ++j) filtered[indexOf[j]] = analysis.filtered[j];
        }
        result = FitLocal(detail::Prepare(filtered, reference || options.inliers), options, used);
        result.filtered = std::move(filtered);
        result.filter = roundness.filter;
        result.resampled = analysis.resampled;
    } else if (options.method != Method::Lsq || options.radius) {
        result = FitLocal(local, options, used);
    }
    result.harmonics = std::move(analysis.harmonics);
    result.inliers = std::move(used);
    return result;
}

FitResult FitLsq(std::span<const Point> points) { return Fit(points, {Method::Lsq, {}, {}}); }
FitResult FitFixedRadius(std::span<const Point> points, double radius) {
    return Fit(points, {Method::Lsq, radius, {}});
}
FitResult FitHyper(std::span<const Point> points) { return Fit(points, {Method::Hyper, {}, {}}); }
FitResult FitKasa(std::span<const Point> points) { return Fit(points, {Method::Kasa, {}, {}}); }
FitResult FitMcc(std::span<const Point> points) { return Fit(points, {Method::Mcc, {}, {}}); }
FitResult FitMic(std::span<const Point> points) { return Fit(points, {Method::Mic, {}, {}}); }
FitResult FitMzc(std::span<const Point> points) { return Fit(points, {Method::Mzc, {}, {}}); }

} // namespace vozedu::fit
