#include "platform/input_output.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <filesystem>
#else
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vozedu::platform {

namespace {

// Appends the bytes of chunk before its first zero byte; false when there was one.
bool AppendUpToZero(std::string& text, const char* chunk, size_t n) {
    const void* zero = std::memchr(chunk, 0, n);
    text.append(chunk, zero ? static_cast<size_t>(static_cast<const char*>(zero) - chunk) : n);
    return zero == nullptr;
}

#ifndef _WIN32
// The one mapped input, for the handler: a page of it that is gone raises SIGBUS on reading.
std::atomic<const char*> mappedBegin{nullptr};
std::atomic<const char*> mappedEnd{nullptr};
struct sigaction previousBusAction {};

extern "C" void OnBusError(int sig, siginfo_t* info, void*) {
    const char* at = static_cast<const char*>(info->si_addr);
    if (at >= mappedBegin.load() && at < mappedEnd.load()) {
        constexpr char kMessage[] = "The file changed while it was read.\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(2);
    }
    // Not the input's page: the fault is raised again with the usual action.
    ::signal(sig, SIG_DFL);
}

void WatchMapping(const char* begin, size_t size) {
    mappedBegin = begin;
    mappedEnd = begin + size;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
}

void EndWatch() {
    sigaction(SIGBUS, &previousBusAction, nullptr);
    mappedBegin = nullptr;
    mappedEnd = nullptr;
}
#endif

using Identity = std::pair<unsigned long long, unsigned long long>;

#ifdef _WIN32
// The volume and the file index of a file on a disk.
std::optional<Identity> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return Identity{info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
std::optional<Identity> IdentityOf(std::FILE* f) {
    return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
}
std::optional<Identity> IdentityOf(const std::string& name) {
    const HANDLE file = CreateFileW(std::filesystem::path(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<Identity> identity = IdentityOf(file);
    CloseHandle(file);
    return identity;
}
#else
// The device and the file number of a regular file.
std::optional<Identity> IdentityOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}
std::optional<Identity> IdentityOf(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? IdentityOf(st) : std::nullopt;
}
#endif

[[noreturn]] void Fail(int error) { throw WriteError(std::generic_category().message(error)); }

} // namespace

std::optional<std::string> ReadAll(std::FILE* f) {
    std::string text;
    struct stat st {};
    // The size is only a first guess: a file that grows meanwhile is still read to its end.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.resize(static_cast<size_t>(st.st_size));
        text.resize(std::fread(text.data(), 1, text.size(), f));
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            text.resize(zero);
            return text;
        }
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (!AppendUpToZero(text, buffer, n)) return text;
    }
    if (std::ferror(f)) return std::nullopt;
    return text;
}

std::optional<InputText> InputText::Of(std::FILE* f) {
    InputText input;
#ifdef _WIN32
    input.identity_ = IdentityOf(f);
#else
    struct stat st {};
    const int fd = fileno(f);
    if (fstat(fd, &st) == 0) input.identity_ = IdentityOf(st);
    if (input.identity_ && st.st_size > 0 && std::ftell(f) == 0 &&
        !mappedBegin.load()) {
        const auto size = static_cast<size_t>(st.st_size);
        // MAP_POPULATE maps every page at once instead of one fault per page on first reading.
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        // A file that grew since is read instead, so that it is still read to its end.
        char probe;
        if (map != MAP_FAILED && pread(fd, &probe, 1, st.st_size) == 0) {
            input.mapped_ = static_cast<const char*>(map);
            input.size_ = size;
            WatchMapping(input.mapped_, size);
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

bool InputText::SameFile(const std::string& name) const { return identity_ && identity_ == IdentityOf(name); }

InputText::InputText(InputText&& other) noexcept
    : read_(std::move(other.read_)), mapped_(other.mapped_), size_(other.size_), identity_(other.identity_) {
    other.mapped_ = nullptr;
}

InputText::~InputText() {
#ifndef _WIN32
    if (mapped_) {
        EndWatch();
        munmap(const_cast<char*>(mapped_), size_);
    }
#endif
}

void WriteLine(const std::string& line) {
    Write(line);
    if (std::fputc('\n', stdout) == EOF) Fail(errno);
}

void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) Fail(errno);
}

void Flush() {
    if (std::fflush(stdout) != 0) Fail(errno);
}

void CloseOutput() {
    Flush();
    // Nothing is pending after the flush, so a descriptor closed from the start is all that
    // EBADF can mean here.
    if (std::fclose(stdout) != 0 && errno != EBADF) Fail(errno);
}

} // namespace vozedu::platform
