#include "platform/text_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/cp1252.h"

namespace vozedu::platform {

namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The file opened for reading, or null. On POSIX systems only a regular file is opened, and
// without waiting: a FIFO put in its place since it was looked at would otherwise hold the
// program until something writes to it.
std::FILE* OpenRegularFile(const std::string& name) {
#ifdef _WIN32
    return std::fopen(name.c_str(), "rb");
#else
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        file = ::fdopen(fd, "rb");
    }
    if (file == nullptr) ::close(fd);
    return file;
#endif
}

// Length of the UTF-8 sequence that starts at s[i], or 1 for a byte that does not start a valid
// one, so that a name in another encoding still matches byte by byte.
std::size_t SequenceLength(std::string_view s, std::size_t i);

// One character of a name against one of a pattern: the same bytes.
bool SameCharacter(std::string_view a, std::size_t ia, std::size_t na, std::string_view b,
                   std::size_t ib, std::size_t nb) {
    return na == nb && a.compare(ia, na, b, ib, nb) == 0;
}

// Validates one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid (overlong
// forms, surrogates and values above U+10FFFF are not).
std::size_t ValidSequence(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return len;
}

std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const std::size_t len = ValidSequence(s, i);
    return len == 0 ? 1 : len;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = ValidSequence(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string FromCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (const char ch : s) {
        AppendUtf8(out, platform::FromCp1252(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string NormaliseLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // Greedy matching with one backtrack point (the last "*"), linear in practice.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        const std::size_t nl = SequenceLength(name, n);
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t pl = SequenceLength(pattern, p);
            if (pattern[p] == '?' || SameCharacter(pattern, p, pl, name, n, nl)) {
                p += pl;
                n += nl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        starN += SequenceLength(name, starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool FileExists(const std::string& name) {
    if (name.empty()) return false;
    const fs::path path(name);
    const std::string last = path.filename().string();
    if (last.find_first_of("*?") == std::string::npos) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        return !ec && fs::is_regular_file(st);
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    std::vector<std::string> matches;
    for (const fs::directory_entry& entry : it) {
        std::string entryName = entry.path().filename().string();
        if (MatchesWildcard(last, entryName)) matches.push_back(std::move(entryName));
    }
    if (matches.empty()) return false;
    const std::string& first = *std::min_element(matches.begin(), matches.end());
    return IsRegularFile(dir / first);
}

std::string DecodeText(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes.substr(0, bytes.find('\0')));
    std::string text = NormaliseLineBreaks(bytes);
    return IsValidUtf8(text) ? text : FromCp1252(text);
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char ch : utf8) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string LoadTextFile(const std::string& name, std::size_t capacity) {
    const auto cannotOpen = [&] { return std::runtime_error("Cannot open file " + name); };
    const auto exceeds = [] { return std::runtime_error("Text exceeds memo capacity"); };

    std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFile(name));
    if (!file) throw cannotOpen();

    // Only the bytes before the first zero byte become text, so reading stops there. A character
    // takes at most four bytes, so beyond 4 * capacity bytes (and a byte-order mark) the text
    // cannot fit whatever follows, and a huge file is not read to its end for nothing.
    const std::size_t byteLimit = capacity > (SIZE_MAX - 3) / 4 ? SIZE_MAX : 4 * capacity + 3;
    std::string bytes;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (got == 0) {
            if (std::ferror(file.get())) throw cannotOpen();
            break;
        }
        const void* zero = std::memchr(chunk.data(), 0, got);
        const std::size_t keep =
            zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chunk.data()) : got;
        bytes.append(chunk.data(), keep);
        if (bytes.size() > byteLimit) throw exceeds();
        if (zero) break;
    }

    std::string text = DecodeText(bytes);
    if (CharacterCount(text) > capacity) throw exceeds();
    return text;
}

} // namespace vozedu::platform
