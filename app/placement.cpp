#include "app/placement.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// Between the two windows' frames.
constexpr int kGap = 8;

long long Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

QRect Within(QRect r, const QRect& screen) {
    r.setSize(r.size().boundedTo(screen.size()));
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() - r.height() + 1));
    return r;
}

} // namespace

QRect PlaceBeside(const QRect& main, const QRect& keepFree, const QRect& screen, QSize wanted, QSize minimum) {
    wanted = wanted.boundedTo(screen.size());
    minimum = minimum.boundedTo(wanted);
    // The sizes worth trying: as wanted, as small as allowed, and as wide or as high as the room
    // beside, above or below the main window, or beside, above or below keepFree.
    std::vector<QSize> sizes{wanted, minimum};
    for (const int room : {screen.right() - main.right() - kGap, main.left() - kGap - screen.left(),
                           screen.right() - keepFree.right() - kGap, keepFree.left() - kGap - screen.left()}) {
        if (room >= minimum.width() && room < wanted.width()) sizes.emplace_back(room, wanted.height());
    }
    for (const int room : {screen.bottom() - main.bottom() - kGap, screen.bottom() - keepFree.bottom() - kGap,
                           keepFree.top() - kGap - screen.top()}) {
        if (room >= minimum.height() && room < wanted.height()) sizes.emplace_back(wanted.width(), room);
    }

    // Best: not over keepFree, then clear of the main window, then the biggest, then the least
    // of the main window covered, then the first tried (right of the main window before left,
    // level with its top). Once it covers the main window anyway, it may as well be big.
    QRect best;
    std::tuple<bool, bool, long long, long long> bestScore{true, true, 0, 0};
    bool found = false;
    for (const QSize s : sizes) {
        const std::array<int, 5> xs{main.right() + 1 + kGap, main.left() - kGap - s.width(), screen.left(),
                                    screen.right() - s.width() + 1, keepFree.right() + 1 + kGap};
        const std::array<int, 5> ys{main.top(), main.bottom() + 1 + kGap, screen.top(), screen.bottom() - s.height() + 1,
                                    keepFree.bottom() + 1 + kGap};
        for (const int y : ys) {
            for (const int x : xs) {
                const QRect r = Within(QRect(QPoint(x, y), s), screen);
                const std::tuple<bool, bool, long long, long long> score{r.intersects(keepFree), r.intersects(main),
                                                                         -Area(r), Area(r & main)};
                if (!found || score < bestScore) {
                    best = r;
                    bestScore = score;
                    found = true;
                }
            }
        }
    }
    return best;
}
