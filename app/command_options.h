#pragma once
// What a Vozedu program answers on its command line before it does its work, after the GNU
// conventions: the --version text, the last line of --help, the one line for an unknown option,
// and the window's reading of its own options. Names and numbers come from the version data the
// executable carries (AppInfo), so that --version and the window title always agree.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_text.h"

namespace vozedu {

// "PROGRAM (Vozedu) VERSION", then the copyright and licence lines, from AppInfo.
std::string VersionText(std::string_view program);

// "Report bugs to: ADDRESS", the last line of --help.
std::string BugReportLine();

// "PROGRAM: unknown option 'OPTION' (see 'PROGRAM --help')", the words vozedu-report uses too.
using platform::UnknownOptionMessage;

// The window's options. Its first argument is a file name, and Qt takes its own options (with
// one dash: -platform, -style, ...) out of the arguments; so only arguments that start with
// "--" are read, and "--" ends them: whatever follows it is a file name, even "--help".
struct WindowOptions {
    enum class Action { Run, Help, Version, UnknownOption };
    Action action = Action::Run;
    std::string unknownOption;
    // Index of the "--" that ends the options, or the argument count when there is none.
    std::size_t endOfOptions = 0;
};

// args[0] is the program name. Read from left to right: the first of --help, --version or an
// unknown option decides.
WindowOptions ReadWindowOptions(const std::vector<std::string_view>& args);

// The window's arguments as the program reads them (ParamStr) once Qt has taken its own out of
// those before "--": what Qt left of them, then every argument after "--".
std::vector<std::string> ProgramArguments(std::vector<std::string> leftByToolkit,
                                          const std::vector<std::string_view>& args,
                                          const WindowOptions& options);

// The window's --help text.
std::string WindowHelpText();

} // namespace vozedu
