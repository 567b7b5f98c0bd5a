// The main of the benchmarks that need the window: the application object exists before any
// widget. On a display (Xvfb will do) the window is mapped, laid out and painted as the user sees
// it; offscreen, where there is none, paint costs less than it does for the user.

#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication app(argc, argv);
    vozedu::platform::SetProgramArguments(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
