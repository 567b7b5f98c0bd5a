#pragma once
// The input and the output of vozedu-report: the whole input in one piece of memory, and each
// report line written as the run hands it out.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vozedu::platform {

// The bytes of f up to its first zero byte, where the text ends: a stream that never ends, such
// as /dev/zero, is not read on for nothing. A regular file is read with one read into a buffer
// of its size; a pipe in pieces. Nothing when reading fails.
std::optional<std::string> ReadAll(std::FILE* f);

// The whole input. A regular file is mapped rather than read where the system can: its pages
// are the file cache's own, so there is neither a copy nor fresh memory to fault in, which on
// a file of a million points is most of the reading. Anything else is read with ReadAll.
// Should the mapped file shrink while the run reads it, the process ends with "The file changed
// while it was read." on standard error and exit status 2: the pages past its new end are gone.
class InputText {
public:
    static std::optional<InputText> Of(std::FILE* f);
    InputText(InputText&& other) noexcept;
    InputText& operator=(InputText&&) = delete;
    InputText(const InputText&) = delete;
    ~InputText();

    std::string_view View() const { return mapped_ ? std::string_view(mapped_, size_) : read_; }

    // Whether name is the file the input was read from, under whichever name (a link, another
    // hard link, the stream a shell redirected).
    bool SameFile(const std::string& name) const;

private:
    InputText() = default;
    std::string read_;
    const char* mapped_ = nullptr;
    size_t size_ = 0;
    // Where the input file is on its system: device and file number, or volume and file index.
    std::optional<std::pair<unsigned long long, unsigned long long>> identity_;
};

// Standard output could not take what was written to it; what() is the system's reason. Each
// of the functions below raises it at the first write that fails.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A report line and its line break to standard output, the drawing line too in one write.
void WriteLine(const std::string& line);

// Bytes to standard output as they are.
void Write(std::string_view bytes);

// What is buffered for standard output, handed to the system.
void Flush();

// The end of standard output, after everything: flushed and closed, so that an error the
// system reports only then (a full disk, a quota) is not lost either. A stream that was closed
// from the start with nothing written to it is no error.
void CloseOutput();

} // namespace vozedu::platform
