#pragma once
// Runs a program through the shell as a user would and keeps what it said: its exit status,
// standard output and standard error.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vozedu::test_support {

struct ProgramResult {
    int status = -1; // the exit status; -1 when the program did not exit (a signal ended it)
    std::string out;
    std::string err;
};

// Single quotes for the shell (for the tests' own paths and words, which hold none).
inline std::string ShellQuote(const std::string& s) { return "'" + s + "'"; }

// command is a shell command line; input is the bytes on its standard input.
inline ProgramResult RunProgram(const std::string& command, const std::string& input = "") {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("vozedu-run-" + std::to_string(::getpid()));
    const std::string in = base.string() + ".in", out = base.string() + ".out", err = base.string() + ".err";
    std::ofstream(in, std::ios::binary) << input;
    const std::string line =
        "( " + command + " ) <" + ShellQuote(in) + " >" + ShellQuote(out) + " 2>" + ShellQuote(err);
    const int raw = std::system(line.c_str());
    const auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    ProgramResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return r;
}

} // namespace vozedu::test_support
