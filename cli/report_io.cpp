#include "cli/report_io.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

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

std::optional<InputText> InputText::Of(std::FILE* f) {
    InputText input;
#ifndef _WIN32
    struct stat st {};
    const int fd = fileno(f);
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && std::ftell(f) == 0) {
        const auto size = static_cast<size_t>(st.st_size);
        // MAP_POPULATE maps every page at once instead of one fault per page on first reading.
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        // A file that grew since is read instead, so that it is still read to its end.
        char probe;
        if (map != MAP_FAILED && pread(fd, &probe, 1, st.st_size) == 0) {
            input.mapped_ = static_cast<const char*>(map);
            input.size_ = size;
            return input;
        }
        if (map != MAP_FAILED) munmap(map, size);
    }
#endif
    std::optional<std::string> text = ReadAll(f);
    if (!text) return std::nullopt;
    input.read_ = std::move(*text);
    return input;
}

InputText::InputText(InputText&& other) noexcept
    : read_(std::move(other.read_)), mapped_(other.mapped_), size_(other.size_) {
    other.mapped_ = nullptr;
}

InputText::~InputText() {
#ifndef _WIN32
    if (mapped_) munmap(const_cast<char*>(mapped_), size_);
#endif
}

void WriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void Write(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

} // namespace vozedu::cli
