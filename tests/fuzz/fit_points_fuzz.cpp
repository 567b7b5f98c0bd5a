// libFuzzer target: any bytes through the fits' point reader. Every point names the line it came
// from, in input order, and no line is both a point and skipped; where the reader says that a
// number's field starts with its shortest form, that is what to_chars writes for it.
// Built with -DVOZEDU_FUZZ=ON (clang) once the fits are; run as
// build-san/tests/fit_points_fuzz -max_total_time=60.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "points/points.h"
#include "tests/fuzz/fuzz_support.h"

using vozedu::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vozedu::points::PointSet set = vozedu::points::ReadPoints(text);
    Check(set.points.size() == set.typed.size());
    const auto shortest = [&](double value, uint64_t offset, unsigned length) {
        if (length == 0) return true;
        char buffer[64];
        const std::string_view written(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
        return offset + length <= text.size() && text.substr(offset, length) == written;
    };
    for (size_t i = 0; i < set.points.size(); ++i) {
        const vozedu::points::TypedPoint& t = set.typed[i];
        Check(shortest(set.points[i].x, t.x, t.xLength));
        Check(shortest(set.points[i].y, t.x + t.y, t.yLength));
    }
    Check(set.skippedLines >= 0);
    const auto lines = static_cast<int64_t>(set.points.size()) + set.skippedLines;
    int64_t previous = -1;
    for (size_t i = 0; i < set.points.size(); ++i) {
        const int64_t line = set.LineOf(i);
        Check(line > previous && line < lines);
        previous = line;
    }
    return 0;
}
