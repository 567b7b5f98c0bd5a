#include "cli/report_io.h"

#include <sys/stat.h>

namespace vozedu::cli {

std::optional<std::string> ReadAll(std::FILE* f) {
    std::string text;
    struct stat st {};
    // The size is only a first guess: a file that grows meanwhile is still read to its end.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.resize(static_cast<size_t>(st.st_size));
        text.resize(std::fread(text.data(), 1, text.size(), f));
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    if (std::ferror(f)) return std::nullopt;
    return text;
}

void WriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void Write(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

} // namespace vozedu::cli
