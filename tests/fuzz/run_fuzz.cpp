// libFuzzer target: any bytes, cut into lines as vozedu-report cuts them, end in a report of
// nine lines, no report, or one of the three arithmetic errors. Built only with clang and
// -DVOZEDU_FUZZ=ON; run as build-fuzz/tests/fuzz/run_fuzz -max_total_time=60.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "calc/circle_run.h"
#include "calc/extended.h"

namespace {

class Lines : public vozedu::LineSource {
public:
    explicit Lines(std::string_view text) {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n') continue;
            lines_.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        if (start < text.size()) lines_.push_back(text.substr(start));
    }
    int32_t Count() const override { return static_cast<int32_t>(lines_.size()); }
    std::string_view Line(int32_t i) const override { return lines_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string_view> lines_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Lines lines(std::string_view(reinterpret_cast<const char*>(data), size));
    vozedu::TCircleCalc calc;
    size_t written = 0;
    try {
        calc.Run(lines, [&](const std::string&) { ++written; });
    } catch (const vozedu::FloatingPointError&) {
        if (written >= 9) std::abort();  // an error after the whole report
        return 0;
    }
    if (written != 0 && written != 9) std::abort();
    if (written == 0 && lines.Count() >= 3) std::abort();  // three lines always report or fail
    return 0;
}
