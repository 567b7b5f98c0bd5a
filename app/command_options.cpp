#include "app/command_options.h"

#include "app/uLib.h"
#include "platform/program_text.h"

namespace vozedu {

namespace {

platform::ProgramFacts AppFacts() {
    return {AppInfo->ProductName, AppInfo->FileVersion, AppInfo->CompanyName, AppInfo->Comments};
}

} // namespace

std::string VersionText(std::string_view program) { return platform::VersionText(program, AppFacts()); }

std::string BugReportLine() { return platform::BugReportLine(AppFacts()); }

WindowOptions ReadWindowOptions(const std::vector<std::string_view>& args) {
    WindowOptions options;
    options.endOfOptions = args.size();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            options.endOfOptions = i;
            break;
        }
        if (!arg.starts_with("--")) continue;
        if (arg == "--help") {
            options.action = WindowOptions::Action::Help;
        } else if (arg == "--version") {
            options.action = WindowOptions::Action::Version;
        } else {
            options.action = WindowOptions::Action::UnknownOption;
            options.unknownOption = arg;
        }
        break;
    }
    return options;
}

std::vector<std::string> ProgramArguments(std::vector<std::string> leftByToolkit,
                                          const std::vector<std::string_view>& args,
                                          const WindowOptions& options) {
    for (std::size_t i = options.endOfOptions + 1; i < args.size(); ++i)
        leftByToolkit.emplace_back(args[i]);
    return leftByToolkit;
}

std::string WindowHelpText() {
    return "Usage: vozedu [OPTION]... [--] [FILE]\n"
           "Estimate a circle from three or more points, in a window.\n"
           "\n"
           "The input box holds three example lines; FILE, when it names an existing file,\n"
           "replaces them (one \"x y\" pair per line, UTF-8 or Windows-1252 text).\n"
           "Beräkna appends the report to the output box. Only the first FILE is used.\n"
           "\n"
           "      --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "      --         end the options: FILE follows, even if it starts with '-'\n"
           "\n"
           "Arguments with one dash that Qt knows (-platform NAME, -display NAME,\n"
           "-style NAME, ...) are Qt's; none after \"--\" is taken for an option.\n"
           "\n"
           "Exit status:\n"
           " 0  the window was closed, or the help or version text was written\n"
           " 1  the help or version text could not be written\n"
           " 2  unknown option\n"
           "\n" +
           BugReportLine();
}

} // namespace vozedu
