#pragma once
// The input and the output of vozedu-report: the whole input in one piece of memory, and each
// report line written as the run hands it out.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vozedu::cli {

// All bytes of f. A regular file is read with one read into a buffer of its size; a pipe in
// pieces. Nothing when reading fails.
std::optional<std::string> ReadAll(std::FILE* f);

// The whole input. A regular file is mapped rather than read where the system can: its pages
// are the file cache's own, so there is neither a copy nor fresh memory to fault in, which on
// a file of a million points is most of the reading. Anything else is read with ReadAll.
class InputText {
public:
    static std::optional<InputText> Of(std::FILE* f);
    InputText(InputText&& other) noexcept;
    InputText& operator=(InputText&&) = delete;
    InputText(const InputText&) = delete;
    ~InputText();

    std::string_view View() const { return mapped_ ? std::string_view(mapped_, size_) : read_; }

private:
    InputText() = default;
    std::string read_;
    const char* mapped_ = nullptr;
    size_t size_ = 0;
};

// A report line and its line break to standard output, the drawing line too in one write.
void WriteLine(const std::string& line);

// Bytes to standard output as they are.
void Write(std::string_view bytes);

} // namespace vozedu::cli
