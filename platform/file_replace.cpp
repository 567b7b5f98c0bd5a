#include "platform/file_replace.h"
#include "platform/error_text.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace vozedu::platform {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& name, std::error_code why) {
    throw std::runtime_error("Cannot create file " + WithControlsEscaped(name) + ": " + why.message());
}

std::error_code Errno(int error = errno) { return {error, std::generic_category()}; }

// The file a chain of symbolic links ends at (a loop ends after as many steps as the system
// allows, and then the open fails with its reason).
fs::path Followed(fs::path p) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

#ifdef _WIN32
using Stat = struct _stat64;
int StatOf(const fs::path& p, Stat& st) { return _wstat64(p.c_str(), &st); }
int OpenExisting(const fs::path& p, bool truncate) { return _wopen(p.c_str(), _O_WRONLY | _O_BINARY | (truncate ? _O_TRUNC : 0)); }
int CreateNew(const fs::path& p, bool) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, std::string_view bytes) {
    return _write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
}
int Sync(int fd) { return _commit(fd); }
int Close(int fd) { return _close(fd); }
// Windows keeps no owner or mode bits that a plain write could lose.
void KeepOwnerAndMode(int, const Stat&) {}
void SyncFolder(const fs::path&) {}

class SignalGuard {
public:
    void Track(const fs::path&) {}
    template <class Step>
    bool Across(const Step& step) {
        return step();
    }
};
#else
using Stat = struct stat;
int StatOf(const fs::path& p, Stat& st) { return ::stat(p.c_str(), &st); }
int OpenExisting(const fs::path& p, bool truncate) { return ::open(p.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0)); }
// Over an old file the new one is private until it has the old one's mode.
int CreateNew(const fs::path& p, bool replacing) {
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
}
ssize_t WriteSome(int fd, std::string_view bytes) { return ::write(fd, bytes.data(), bytes.size()); }
int Sync(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }

// The owner first: changing it clears the set-user-ID and set-group-ID bits that the mode then
// sets again. Where the process may not give the file away, it may still keep the group.
void KeepOwnerAndMode(int fd, const Stat& old) {
    const bool given = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    static_cast<void>(given);
    ::fchmod(fd, old.st_mode & 07777);
}

// The rename is on the disk only once the folder that holds it is. A file system that cannot
// flush a folder has nothing to lose there either.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// For the handler: the temporary file's path, and whether it exists.
char tempPath[4096];
volatile sig_atomic_t tempExists = 0;
// Every signal whose default action ends the process and that a handler may catch.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
                                  SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void RemoveTempAndEnd(int sig) {
    if (tempExists) ::unlink(tempPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered with the usual action once the handler returns
}

// While it lives, each of kEndingSignals that would end the process removes the temporary file
// first (one that the program handles or ignores itself is left to it), and SIGXFSZ is ignored,
// so that a file past the size limit is a write error like a full disk.
class SignalGuard {
public:
    SignalGuard() {
        struct sigaction action {};
        action.sa_handler = RemoveTempAndEnd;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler == SIG_DFL && sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, nullptr, &previousSizeLimit_);
        if (previousSizeLimit_.sa_handler == SIG_DFL) sigaction(SIGXFSZ, &ignore, nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    // The temporary file that the next steps make and remove.
    void Track(const fs::path& temp) {
        tempExists = 0;
        const std::string& path = temp.native();
        if (path.size() < sizeof tempPath) std::memcpy(tempPath, path.c_str(), path.size() + 1);
    }
    ~SignalGuard() {
        tempExists = 0;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            if (installed_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
        if (previousSizeLimit_.sa_handler == SIG_DFL) sigaction(SIGXFSZ, &previousSizeLimit_, nullptr);
    }
    // A step that makes the file, renames it or removes it, and tells whether the file exists
    // after it: signals are held back across it, so that the handler neither misses the file
    // nor removes another one that has its name by then.
    template <class Step>
    bool Across(const Step& step) {
        sigset_t block, old;
        sigemptyset(&block);
        for (const int sig : kEndingSignals) sigaddset(&block, sig);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        const bool exists = step();
        tempExists = exists;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return exists;
    }

private:
    struct sigaction previous_[std::size(kEndingSignals)] {};
    bool installed_[std::size(kEndingSignals)] = {};
    struct sigaction previousSizeLimit_ {};
};
#endif

// false with errno when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = WriteSome(fd, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A device, a FIFO, a file whose folder does not let it be replaced: written where it is.
void WriteInPlace(const std::string& name, const fs::path& target, std::string_view bytes, bool truncate = false) {
    const int fd = OpenExisting(target, truncate);
    if (fd < 0) Fail(name, Errno());
    if (!WriteAll(fd, bytes)) {
        const std::error_code why = Errno();
        Close(fd);
        Fail(name, why);
    }
    if (Close(fd) != 0) Fail(name, Errno());
}

// The hidden name beside the target, unique by a random part: the rename then stays on one file
// system. Of a long name only the start is kept, so that any name the folder allows still has
// a hidden one.
fs::path HiddenName(const fs::path& target, uint64_t random) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random));
    const std::string base = target.filename().string();
#ifdef _WIN32
    constexpr std::size_t kLongest = 255;
#else
    const long most = ::pathconf(target.parent_path().empty() ? "." : target.parent_path().c_str(), _PC_NAME_MAX);
    const std::size_t kLongest = most > 0 ? static_cast<std::size_t>(most) : 255;
#endif
    const std::size_t keep = std::min(base.size(), kLongest - std::min(kLongest, 1 + std::strlen(suffix)));
    std::string hidden(".");
    hidden.append(base, 0, keep).append(suffix);
    return target.parent_path() / hidden;
}

enum class Outcome { Done, NotAllowed };

// Writes bytes to a new file, flushed to the disk, and gives it the target's name. NotAllowed,
// with nothing left behind, where the folder lets no file be made or renamed over the target.
Outcome WriteAndRename(const std::string& name, const fs::path& target, const Stat* old, std::string_view bytes) {
    const fs::path folder = target.parent_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto notAllowed = [old](int error) { return old && (error == EACCES || error == EPERM); };
#if defined(__linux__) && defined(O_TMPFILE)
    SignalGuard guard;
    // A file of no name until it is whole: no signal, SIGKILL included, can leave one behind.
    // Only the step from its name to the target's is named, with signals held back across it;
    // a new file gets its name at once.
    {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, old ? 0600 : 0666);
        if (fd >= 0) {
            if (old) KeepOwnerAndMode(fd, *old);
            const bool written = WriteAll(fd, bytes) && Sync(fd) == 0;
            std::error_code why = Errno();
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            bool linked = false;
            if (written && !old) {
                linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
                if (!linked) why = Errno();
            }
            if (written && !linked && (old || why.value() == EEXIST)) {
                for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
                    const fs::path temp = HiddenName(target, random());
                    guard.Track(temp);
                    if (!guard.Across([&] { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0; })) {
                        why = Errno();
                        if (errno == EEXIST) continue;
                        break;
                    }
                    guard.Across([&] {
                        linked = ::rename(temp.c_str(), target.c_str()) == 0;
                        if (!linked) {
                            why = Errno();
                            ::unlink(temp.c_str());
                        }
                        return false;
                    });
                    break;
                }
            }
            const bool closed = Close(fd) == 0;
            if (written && linked) {
                if (!closed) Fail(name, Errno());
                SyncFolder(folder);
                return Outcome::Done;
            }
            // /proc not mounted: the named way below.
            if (!(written && why.value() == ENOENT)) {
                if (notAllowed(why.value())) return Outcome::NotAllowed;
                Fail(name, why);
            }
        } else if (notAllowed(errno)) {
            return Outcome::NotAllowed;
        }
        // A file system without unnamed files: the named way below.
    }
#else
    SignalGuard guard;
#endif
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path temp = HiddenName(target, random());
        guard.Track(temp);
        int fd = -1;
        guard.Across([&] { return (fd = CreateNew(temp, old != nullptr)) >= 0; });
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (notAllowed(errno)) return Outcome::NotAllowed;
            Fail(name, Errno());
        }
        if (old) KeepOwnerAndMode(fd, *old);
        // On the disk before the rename, so that a crash cannot leave the new name on an empty
        // file.
        const bool written = WriteAll(fd, bytes) && Sync(fd) == 0;
        std::error_code why = Errno();
        const bool closed = Close(fd) == 0;
        if (written && !closed) why = Errno();
        std::error_code ec;
        const bool renamed = written && closed && !guard.Across([&] {
            fs::rename(temp, target, ec);
            return static_cast<bool>(ec);
        });
        if (!renamed) {
            if (written && closed) why = ec;
            guard.Across([&] {
                fs::remove(temp, ec);
                return false;
            });
            if (notAllowed(why.value())) return Outcome::NotAllowed;
            Fail(name, why);
        }
        SyncFolder(folder);
        return Outcome::Done;
    }
    Fail(name, Errno(EEXIST));
}

} // namespace

void ReplaceFile(const std::string& name, std::string_view bytes) {
    if (fs::path(name).filename().empty()) Fail(name, Errno(EISDIR));
    const fs::path target = Followed(fs::path(name));
    Stat old{};
    const bool exists = StatOf(target, old) == 0;
    // A loop of symbolic links names no file: never replace a link of it by one.
    if (!exists && errno == ELOOP) Fail(name, Errno(ELOOP));
    if (exists && (old.st_mode & S_IFMT) == S_IFDIR) Fail(name, Errno(EISDIR));
    if (exists && (old.st_mode & S_IFMT) != S_IFREG) return WriteInPlace(name, target, bytes);
#ifndef _WIN32
    // As cp and sort -o: a file that the user may not write is not replaced behind its back,
    // though the folder would allow it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        throw std::runtime_error("cannot create regular file '" + WithControlsEscaped(name) + "': Permission denied");
#endif
    if (WriteAndRename(name, target, exists ? &old : nullptr, bytes) == Outcome::NotAllowed) {
        // A folder that lets the file be written but not replaced, as a sticky one does for
        // another user's file: written in place, as cp does, which readers may see half done.
        WriteInPlace(name, target, bytes, true);
        std::fprintf(stderr, "%s could not be replaced, so it was written in place.\n", name.c_str());
        return;
    }
#ifndef _WIN32
    if (exists && old.st_nlink > 1)
        std::fprintf(stderr, "%s has other names (hard links), which keep its old content.\n", name.c_str());
#endif
}

} // namespace vozedu::platform
