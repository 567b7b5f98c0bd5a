// libFuzzer target: any bytes, cut into lines as the input box counts them, end in a report of
// nine lines, no report, or one of the three arithmetic errors. Built only with clang and
// -DVOZEDU_FUZZ=ON; run as build-san/tests/run_fuzz -max_total_time=60.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/circle_run.h"
#include "calc/extended.h"
#include "calc/text_lines.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vozedu::TextLines lines(std::string_view(reinterpret_cast<const char*>(data), size));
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
