/*
 * Builds the command-line answers from the running executable's version data. RunningProgramFacts
 * reads four named strings once. VersionText, BugReportLine and UnknownOptionMessage format them
 * with the program name the caller passes.
 */
#include "platform/program_text.h"

#include <array>

#include "platform/version_info.h"
#include "resources/version_table.h"

namespace vozedu::platform {

ProgramFacts RunningProgramFacts() {
    static constexpr std::array<std::string_view, 4> kKeys = {"ProductName", "FileVersion", "CompanyName",
                                                              "Comments"};
    std::vector<std::string> values = VersionStrings(ExecutablePath(), VOZEDU_VERSION_TABLE, kKeys);
    // Pads a shorter result with empty strings, so the four moves below always index within the
    // vector.
    values.resize(kKeys.size());
    return {std::move(values[0]), std::move(values[1]), std::move(values[2]), std::move(values[3])};
}

std::string VersionText(std::string_view program, const ProgramFacts& facts) {
    std::string text(program);
    text.append(" (").append(facts.productName).append(") ").append(facts.fileVersion);
    // The year and licence are macros joined to the literals at compile time; only the company
    // name comes from the facts.
    text.append("\nCopyright (C) " VOZEDU_COPYRIGHT_YEAR " ").append(facts.companyName);
    text.append("\nLicense " VOZEDU_LICENSE ": <https://spdx.org/licenses/" VOZEDU_LICENSE ".html>\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n");
    return text;
}

std::string BugReportLine(const ProgramFacts& facts) { return "Report bugs to: " + facts.comments + "\n"; }

std::string UnknownOptionMessage(std::string_view program, std::string_view option) {
    std::string text(program);
    text.append(": unknown option '").append(option).append("' (see '").append(program);
    return text.append(" --help')");
}

} // namespace vozedu::platform
