// A program of someone else's that fits circles with the installed library: the points read
// from text, the geometric fit of Gander, Golub and Strebel's six points (1994: centre
// 4.7398, 2.9835, radius 4.7142); the harmonics of a ring's profile made of two known
// undulations; a circle in a tilted plane fitted in space; and the error of points on one line.

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <vozedu/fit.h>
#include <vozedu/plane.h>
#include <vozedu/roundness.h>
#include <vozedu/version.h>

static_assert(VOZEDU_VERSION >= 10000 && VOZEDU_VERSION_MAJOR == VOZEDU_VERSION / 10000);

namespace fit = vozedu::fit;

int main() {
    const vozedu::points::PointSet set = vozedu::points::ReadPoints("x y\n1 7\n2 6\n5 8\n7 7\n9 5\n3 7\n");
    const fit::FitResult r = fit::Fit(set.points, {fit::Method::Lsq, {}, {}});
    std::printf("%zu points, %lld skipped: %.4f %.4f %.4f\n", set.points.size(),
                static_cast<long long>(set.skippedLines), r.circle.x, r.circle.y, r.circle.r);
    const bool published = std::abs(r.circle.x - 4.7398) < 1e-4 && std::abs(r.circle.y - 2.9835) < 1e-4 &&
                           std::abs(r.circle.r - 4.7142) < 1e-4;

    // A 20 mm ring, 360 points: 2 µm of three-lobing at 30° and 0.5 µm of 5 UPR.
    std::vector<fit::Point> ring;
    const double pi = std::numbers::pi;
    for (int i = 0; i < 360; ++i) {
        const double a = 2 * pi * i / 360;
        const double radius = 10 + 0.002 * std::cos(3 * a - pi / 6) + 0.0005 * std::cos(5 * a);
        ring.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    const fit::ProfileAnalysis profile = fit::AnalyseProfile(ring, fit::Fit(ring, {}).circle, {}, 5);
    std::printf("3 UPR: %.6f at %.1f degrees; 5 UPR: %.6f\n", profile.harmonics[2].amplitude,
                profile.harmonics[2].phase, profile.harmonics[4].amplitude);

    // The circle x^2 + y'^2 = 100 in the plane through the origin with normal (0, -0.6, 0.8).
    std::vector<fit::Point> xy;
    std::vector<double> z;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * pi * i / 12;
        xy.push_back({10 * std::cos(a), 8 * std::sin(a)});
        z.push_back(6 * std::sin(a));
    }
    const fit::SpaceFit space = fit::FitInSpace(xy, z, {});
    std::printf("in space: radius %.4f, flatness %.4f, normal (%.4f %.4f %.4f)\n", space.fit.circle.r,
                space.flatness, space.plane.normal.x + 0.0, space.plane.normal.y, space.plane.normal.z);

    const fit::Point line[] = {{0, 0}, {1, 1}, {2, 2}};
    try {
        fit::FitMzc(line);
    } catch (const fit::FitError& e) {
        std::printf("%s\n", e.what());
        return published && e.Code() == fit::FitErrc::OnOneLine ? 0 : 1;
    }
    return 1;
}
