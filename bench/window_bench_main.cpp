// The main of the benchmarks that need the window: the application object exists before any
// widget, and without a display the window is drawn offscreen.

#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    vozedu::platform::SetProgramArguments(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
