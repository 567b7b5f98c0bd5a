#include "platform/file_replace.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace vozedu::platform {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
int CreateNew(const fs::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int n = _write(fd, bytes.data(), chunk);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
bool Finish(int fd) { return _commit(fd) == 0 && _close(fd) == 0; }
void Abandon(int fd) { _close(fd); }
#else
int CreateNew(const fs::path& p) { return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
// On the disk before the rename, so that a crash cannot leave the new name on an empty file.
bool Finish(int fd) { return ::fsync(fd) == 0 && ::close(fd) == 0; }
void Abandon(int fd) { ::close(fd); }
#endif

} // namespace

void ReplaceFile(const std::string& name, std::string_view bytes) {
    const auto fail = [&name]() { return std::runtime_error("Cannot create file " + name); };
    const fs::path target(name);
    if (target.filename().empty()) throw fail();
    const fs::path folder = target.parent_path();
    // A hidden name beside the target, unique by a random part; the rename then stays on one
    // file system.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        std::string hidden(".");
        hidden.append(target.filename().string()).append(suffix);
        const fs::path temp = folder / hidden;
        const int fd = CreateNew(temp);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw fail();
        }
        const bool written = WriteAll(fd, bytes);
        if (!written) Abandon(fd);
        std::error_code ec;
        if (!written || !Finish(fd) || (fs::rename(temp, target, ec), ec)) {
            fs::remove(temp, ec);
            throw fail();
        }
        return;
    }
    throw fail();
}

} // namespace vozedu::platform
