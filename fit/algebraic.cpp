// The algebraic fits: the circle A (x^2 + y^2) + B x + C y + D = 0 that minimises the sum of
// squares of its left-hand side, under Kasa's normalisation A = 1 or under Al-Sharadqah and
// Chernov's Hyper constraint, which removes the essential bias of the algebraic fits.

#include <cmath>
#include <limits>

#include <Eigen/Dense>

#include "fit/local.h"

namespace vozedu::fit::detail {

namespace {

Eigen::Matrix4d Matrix(const Moments& m) {
    Eigen::Matrix4d a;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a(i, j) = m.m[i][j];
    return a;
}

} // namespace

Circle FromAlgebraic(const Algebraic& p) {
    const double a = p.a, b = p.b, c = p.c, d = p.d;
    if (!(std::abs(a) > 0)) throw FitError(FitErrc::OnOneLine);
    const double x = -b / (2 * a), y = -c / (2 * a);
    const double r2 = (b * b + c * c - 4 * a * d) / (4 * a * a);
    if (!(std::isfinite(x) && std::isfinite(y) && r2 > 0)) throw FitError(FitErrc::OnOneLine);
    return {x, y, std::sqrt(r2)};
}

MomentSums& MomentSums::operator+=(const MomentSums& o) {
    for (const auto member : {&MomentSums::zz, &MomentSums::zx, &MomentSums::zy, &MomentSums::z, &MomentSums::xx,
                              &MomentSums::xy, &MomentSums::x, &MomentSums::yy, &MomentSums::y})
        this->*member += o.*member;
    return *this;
}

Moments MomentSums::Over(size_t count) const {
    const double n = static_cast<double>(count);
    const double rows[4][4] = {{zz, zx, zy, z}, {zx, xx, xy, x}, {zy, xy, yy, y}, {z, x, y, n}};
    Moments m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = rows[i][j] / n;
    return m;
}

Moments MomentsOf(std::span<const Point> u) {
    return InHalves<MomentSums>(u.size(), [&](size_t first, size_t count) {
               MomentSums s;
               for (const Point p : u.subspan(first, count)) s.Add(p);
               return s;
           })
        .Over(u.size());
}

Algebraic KasaAlgebraic(const Moments& mo) {
    const Eigen::Matrix4d m = Matrix(mo);
    // With A = 1, (B, C, D) solve the normal equations of z + B x + C y + D = 0.
    const Eigen::Matrix3d n = m.bottomRightCorner<3, 3>();
    const Eigen::Vector3d rhs = -m.block<3, 1>(1, 0);
    const Eigen::Vector3d bcd = n.ldlt().solve(rhs);
    return {1, bcd(0), bcd(1), bcd(2)};
}

Algebraic HyperAlgebraic(const Moments& mo) {
    const Eigen::Matrix4d m = Matrix(mo);
    const double z = m(0, 3), x = m(1, 3), y = m(2, 3);
    Eigen::Matrix4d h;
    h << 8 * z, 4 * x, 4 * y, 2,  //
        4 * x, 1, 0, 0,           //
        4 * y, 0, 1, 0,           //
        2, 0, 0, 0;
    // M A = eta H A: of the eigenvectors with A^T H A > 0 the one of least eta, which is zero
    // when the points lie exactly on a circle.
    const Eigen::EigenSolver<Eigen::Matrix4d> solver(h.inverse() * m);
    Eigen::Vector4d best = Eigen::Vector4d::Zero();
    double bestEta = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i) {
        const Eigen::Vector4d v = solver.eigenvectors().col(i).real();
        const double q = v.dot(h * v);
        if (!(q > 0)) continue;
        const double eta = v.dot(m * v) / q;
        if (eta < bestEta) {
            bestEta = eta;
            best = v;
        }
    }
    return {best(0), best(1), best(2), best(3)};
}

Circle KasaCircle(const Moments& m) { return FromAlgebraic(KasaAlgebraic(m)); }
Circle HyperCircle(const Moments& m) { return FromAlgebraic(HyperAlgebraic(m)); }

} // namespace vozedu::fit::detail
