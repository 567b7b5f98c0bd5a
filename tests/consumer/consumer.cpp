// A program of someone else's that fits circles with the installed library: the points read
// from text, the geometric fit of Gander, Golub and Strebel's six points (1994: centre
// 4.7398, 2.9835, radius 4.7142), and the error of points on one line.

#include <cmath>
#include <cstdio>

#include <vozedu/fit.h>

int main() {
    const vozedu::points::PointSet set = vozedu::points::ReadPoints("x y\n1 7\n2 6\n5 8\n7 7\n9 5\n3 7\n");
    const vozedu::fit::FitResult r = vozedu::fit::Fit(set.points, {vozedu::fit::Method::Lsq, {}, {}});
    std::printf("%zu points, %lld skipped: %.4f %.4f %.4f\n", set.points.size(),
                static_cast<long long>(set.skippedLines), r.circle.x, r.circle.y, r.circle.r);
    const bool published = std::abs(r.circle.x - 4.7398) < 1e-4 && std::abs(r.circle.y - 2.9835) < 1e-4 &&
                           std::abs(r.circle.r - 4.7142) < 1e-4;
    const vozedu::fit::Point line[] = {{0, 0}, {1, 1}, {2, 2}};
    try {
        vozedu::fit::FitMzc(line);
    } catch (const vozedu::fit::FitError& e) {
        std::printf("%s\n", e.what());
        return published && e.Code() == vozedu::fit::FitErrc::OnOneLine ? 0 : 1;
    }
    return 1;
}
