// The program's main block.

#include "app/Application.h"
#include "app/command_options.h"
#include "app/uMainCalc.h"
#include "platform/command_line.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitCannotWrite = 1;
constexpr int kExitUnknownOption = 2;

int Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitCannotWrite;
}

} // namespace

int main(int argc, char* argv[]) {
    // The options are settled before the toolkit starts, so that --help and --version need no
    // display.
    const std::vector<std::string_view> args(argv, argv + argc);
    const vozedu::WindowOptions options = vozedu::ReadWindowOptions(args);
    switch (options.action) {
    case vozedu::WindowOptions::Action::Help:
        return Print(vozedu::WindowHelpText());
    case vozedu::WindowOptions::Action::Version:
        return Print(vozedu::VersionText("vozedu"));
    case vozedu::WindowOptions::Action::UnknownOption:
        std::fprintf(stderr, "%s\n",
                     vozedu::UnknownOptionMessage("vozedu", options.unknownOption).c_str());
        return kExitUnknownOption;
    case vozedu::WindowOptions::Action::Run:
        break;
    }

    // The application object first: it takes its own options (such as -platform) out of the
    // arguments, and gets its title and icon. It sees only those before "--", so that a file
    // named like one of its options can still be given after it.
    const auto end = static_cast<std::ptrdiff_t>(options.endOfOptions);
    std::vector<char*> toolkitArgs(argv, argv + end);
    toolkitArgs.push_back(nullptr);
    int toolkitArgc = static_cast<int>(end);
    TApplication app(toolkitArgc, toolkitArgs.data());
    // On Wayland the desktop finds the entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vozedu"));

    vozedu::platform::SetProgramArguments(vozedu::ProgramArguments(
        {toolkitArgs.begin(), toolkitArgs.begin() + toolkitArgc}, args, options));

    Fcirc = new TFcirc;
    Fcirc->DoCreate();
    Fcirc->show();
    const int rc = TApplication::exec();

    delete Fcirc;
    Fcirc = nullptr;
    return rc;
}
