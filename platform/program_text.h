#pragma once
// What a Vozedu program answers on its command line before it does its work, after the GNU
// conventions: the --version text, the last line of --help and the one line for an unknown
// option. The window and vozedu-report both answer so; their names and numbers come from the
// version data the executable carries, so that --version and the window title always agree.

#include <string>
#include <string_view>

namespace vozedu::platform {

// The values of the version data that the answers name.
struct ProgramFacts {
    std::string productName;
    std::string fileVersion;
    std::string companyName;
    std::string comments;  // the address for bug reports
};

// The running executable's facts, read from its version data (empty where it has none).
ProgramFacts RunningProgramFacts();

// "PROGRAM (Vozedu) VERSION", then the copyright and licence lines.
std::string VersionText(std::string_view program, const ProgramFacts& facts);

// "Report bugs to: ADDRESS", the last line of --help.
std::string BugReportLine(const ProgramFacts& facts);

// "PROGRAM: unknown option 'OPTION' (see 'PROGRAM --help')".
std::string UnknownOptionMessage(std::string_view program, std::string_view option);

} // namespace vozedu::platform
