#pragma once
// The front end's options: what the command line says, gathered before anything is read, and
// checked as far as it can be without the input. Kept apart from main so that every front end
// that takes these options in words (the Python module's keywords too) reads them one way.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vozedu::cli {

// Everything the command line says, gathered before anything is read.
struct Options {
    bool help = false;
    bool version = false;
    bool json = false;
    std::optional<std::string> fileName;  // absent or "-": standard input
    std::optional<std::string> method;    // as typed; absent: chords
    std::optional<std::string> radius;    // as typed; the fit checks the value
    std::optional<std::string> inliers;
    std::optional<std::string> svg;       // figure files of the run
    std::optional<std::string> dxf;

    bool Chords() const { return (!method && !radius && !inliers) || method == "chords"; }
};

// A wrong argument: one line naming it, then exit status 2.
struct UsageError {
    std::string message;
};

// The arguments after the program's name. UsageError for a wrong one.
Options ParseArguments(std::span<const std::string_view> args);

// The text of --help, without the bug-report line.
extern const char kUsage[];

} // namespace vozedu::cli
