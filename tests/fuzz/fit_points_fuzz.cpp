// libFuzzer target: any bytes through the fits' point reader. Every point names the line it came
// from, in input order, and no line is both a point and skipped.
// Built with -DVOZEDU_FUZZ=ON (clang) once the fits are; run as
// build-san/tests/fit_points_fuzz -max_total_time=60.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fit/fit.h"
#include "tests/fuzz/fuzz_support.h"

using vozedu::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vozedu::fit::PointSet set =
        vozedu::fit::ReadPoints(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(set.points.size() == set.lineOf.size());
    Check(set.skippedLines >= 0);
    const auto lines = static_cast<int64_t>(set.points.size()) + set.skippedLines;
    int64_t previous = -1;
    for (const int64_t line : set.lineOf) {
        Check(line > previous && line < lines);
        previous = line;
    }
    return 0;
}
