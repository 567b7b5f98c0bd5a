// vozedu-report: the calculation without a window. Reads the input lines from a file or from
// standard input and writes the report lines to standard output.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "calc/circle_run.h"
#include "app/uLib.h"
#include "calc/extended.h"
#include "calc/text_lines.h"
#include "platform/error_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int kExitArithmeticError = 1;
constexpr int kExitCannotRead = 2;

const char kUsage[] =
    "Usage: vozedu-report [FILE]\n"
    "       vozedu-report --version | --help\n"
    "Estimates a circle from the points in FILE (standard input when FILE is absent or \"-\"),\n"
    "one \"x y\" pair per line, and writes the report to standard output.\n"
    "Exit status: 0 report written, 1 arithmetic error (message on standard error),\n"
    "2 input not readable or wrong arguments.\n";

std::optional<std::string> ReadAll(std::FILE* f) {
    std::string text;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    if (std::ferror(f)) return std::nullopt;
    return text;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Text mode would write CR LF, and end the input at a Ctrl-Z byte: the report's bytes are
    // the same on every system, and the line ends of the input are the run's to count.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::optional<std::string> fileName;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            // The same words as the window's title, from the version data this file carries.
            std::printf("%s v%s\n", AppInfo->ProductName.c_str(), AppInfo->FileVersion.c_str());
            return 0;
        }
        if ((arg.size() > 1 && arg[0] == '-') || fileName) {
            std::fputs(kUsage, stderr);
            return kExitCannotRead;
        }
        fileName = std::string(arg);
    }

    std::optional<std::string> text;
    if (!fileName || *fileName == "-") {
        text = ReadAll(stdin);
    } else if (std::FILE* f = std::fopen(fileName->c_str(), "rb")) {
        text = ReadAll(f);
        std::fclose(f);
    }
    if (!text) {
        const std::string name = fileName && *fileName != "-" ? *fileName : "standard input";
        std::fprintf(stderr, "%s\n", vozedu::ErrorBoxText("Cannot open file " + name).c_str());
        return kExitCannotRead;
    }

    vozedu::TCircleCalc calc;
    try {
        calc.Run(vozedu::TextLines(*text), [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        });
    } catch (const vozedu::FloatingPointError& e) {
        // The lines written before the error stay; the message comes after them.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", vozedu::ErrorBoxText(e.what()).c_str());
        return kExitArithmeticError;
    }
    return std::fflush(stdout) == 0 ? 0 : kExitCannotRead;
}
