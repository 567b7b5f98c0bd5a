/*
 * Reads the version data of an executable and looks values up in it by backslash-separated key
 * path, with one interface on both systems. The caller asks VersionInfoSize how many bytes to
 * allocate, has VersionInfoData fill them, and then looks values up with VersionQueryValue. On
 * Windows the system's version library does the work, and the block carries a head and spare room
 * into which text values are copied as UTF-8. On ELF systems the block is the raw contents of a
 * named section, found through the section header table, and queries walk its 4-byte aligned nodes
 * directly.
 */
#include "platform/version_info.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <optional>
#include <unistd.h>
#endif

namespace vozedu::platform {

namespace {

// Folds only A-Z to lower case, so bytes above 0x7F, such as UTF-8 letters, must match exactly;
// keys of different lengths never match.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The parts of a key path: backslash-separated, empty parts (a leading backslash) dropped.
std::vector<std::string_view> pathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Running until start passes size takes the last part too: "\A\\B" skips the empty parts at 0
    // and 3 and gives {"A", "B"}.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

#ifdef _WIN32

// The system's version library speaks UTF-16; the block handed out holds its data behind a
// small head, followed by room for the UTF-8 copies of the texts looked up:
//   u32 bytes of system data, u32 bytes of room used, system data, room (twice the data).
// UTF-8 takes at most 3 bytes where UTF-16 takes 2, so the room never runs short.

namespace {

// Kept at the start of the caller's block: dataBytes is how much system data follows the head, and
// roomUsed is how much of the room after that data earlier text lookups have filled.
struct BlockHead {
    std::uint32_t dataBytes;
    std::uint32_t roomUsed;
};

// A size query of zero or less, or an empty input, gives an empty string.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            n);
    }
    return wide;
}

// count excludes any terminator, so the result holds just the characters.
std::string narrow(const wchar_t* wide, std::size_t count) {
    if (count == 0) {
        return std::string();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(count), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(count), utf8.data(), n, nullptr,
                            nullptr);
    }
    return utf8;
}

} // namespace

// A result equal to the buffer size means the path was cut, so the buffer doubles (260, 520, 1040,
// …). Once a buffer of 65536 or more has been tried and the path is still cut, the path is given
// up as empty.
std::string ExecutablePath() {
    // Grow the buffer until the path fits, so that a path beyond 260 characters stays whole.
    std::vector<wchar_t> buffer(260);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(),
                                           static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return std::string();
        }
        if (n < buffer.size()) {
            return narrow(buffer.data(), n);
        }
        if (buffer.size() >= 0x10000) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Three times the system's size plus the head: one third for the system data, two thirds for UTF-8
// copies; 1000 bytes of data ask for 8 + 3000 = 3008. Refusing sizes above 0x10000000 keeps that
// sum within 32 bits.
std::uint32_t VersionInfoSize(const std::string& fileName) {
    DWORD handle = 0;
    const DWORD data = GetFileVersionInfoSizeW(widen(fileName).c_str(), &handle);
    if (data == 0 || data > 0x10000000) {
        return 0;
    }
    return static_cast<std::uint32_t>(sizeof(BlockHead) + 3 * static_cast<std::uint64_t>(data));
}

bool VersionInfoData(const std::string& fileName, std::uint32_t length, void* block) {
    if (length <= sizeof(BlockHead)) {
        return false;
    }
    const std::wstring name = widen(fileName);
    DWORD handle = 0;
    const DWORD available = GetFileVersionInfoSizeW(name.c_str(), &handle);
    // A third of the block beyond the head is for the system's data, the rest is room.
    const DWORD data = std::min<DWORD>(available, (length - sizeof(BlockHead)) / 3);
    // Zero when the file has no version data, or when the caller's block leaves fewer than 3 bytes
    // beyond the head.
    if (data == 0) {
        return false;
    }
    std::vector<unsigned char> copy(data);
    if (!GetFileVersionInfoW(name.c_str(), 0, data, copy.data())) {
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(block);
    // roomUsed starts at 0, so copies made into an earlier fill of the same block are forgotten.
    const BlockHead head{data, 0};
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof head, copy.data(), data);
    return true;
}

// Texts under StringFileInfo are converted to UTF-8 and copied into the block's room, so each such
// lookup uses more room and the returned pointer lies inside block. Other values point straight
// into the system data, with the length the system reports.
bool VersionQueryValue(void* block, std::uint32_t blockLength, const std::string& path,
                       const char** value, std::uint32_t* length) {
    *value = nullptr;
    *length = 0;
    if (blockLength <= sizeof(BlockHead)) {
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(block);
    BlockHead head;
    std::memcpy(&head, bytes, sizeof head);
    // The head is checked before it is trusted, each subtraction taken only where the earlier test
    // keeps it from wrapping, so a short blockLength fails instead of leading past the block.
    if (head.dataBytes > blockLength - sizeof head ||
        head.roomUsed > blockLength - sizeof head - head.dataBytes) {
        return false;
    }
    void* found = nullptr;
    UINT foundLength = 0;
    if (!VerQueryValueW(bytes + sizeof head, widen(path).c_str(), &found, &foundLength) ||
        found == nullptr) {
        return false;
    }
    const std::vector<std::string_view> parts = pathParts(path);
    // Only the first path part decides, ignoring ASCII case; "\VarFileInfo\Translation" comes back
    // as binary.
    const bool isText = !parts.empty() && equalsIgnoringAsciiCase(parts[0], "StringFileInfo");
    if (!isText) {
        *value = static_cast<const char*>(found);
        *length = foundLength;
        return true;
    }
    const auto* wide = static_cast<const wchar_t*>(found);
    std::size_t count = 0;
    // Scanning stops at the first zero character or after foundLength units, whichever comes
    // first.
    while (count < foundLength && wide[count] != L'\0') {
        ++count;
    }
    const std::string utf8 = narrow(wide, count);
    const std::uint32_t roomStart = sizeof head + head.dataBytes + head.roomUsed;
    // With blockLength 3008, dataBytes 1000 and 20 bytes used, room starts at 1028 and 1980 bytes
    // remain; the copy and its terminator must fit there.
    if (utf8.size() + 1 > blockLength - roomStart) {
        return false;
    }
    char* out = reinterpret_cast<char*>(bytes + roomStart);
    std::memcpy(out, utf8.c_str(), utf8.size() + 1);
    // Writing the head back makes the next lookup append after this copy instead of overwriting
    // the text just returned.
    head.roomUsed += static_cast<std::uint32_t>(utf8.size() + 1);
    std::memcpy(bytes, &head, sizeof head);
    *value = out;
    *length = static_cast<std::uint32_t>(utf8.size() + 1);
    return true;
}

#else // ELF

namespace {

constexpr std::string_view kSectionName = VOZEDU_VERSION_SECTION;
constexpr std::string_view kRootKey = "VS_VERSION_INFO";
// Node lengths are 16 bits, so a real block is never larger than this.
constexpr std::uint64_t kMaxBlock = 0x10000;

// Block numbers are little-endian whatever the ELF byte order, so they are not read with
// ElfFile::number.
std::uint32_t le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

// Rounds up to a multiple of 4: 21 gives 24, and 24 stays 24.
std::size_t align4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// One node of the block (layout in resources/version_embed.cpp); offsets from the block start.
struct Node {
    // One past the node's last byte, after any cut at the limit.
    std::size_t end;
    std::string_view key;
    std::size_t value;
    std::size_t valueLength;
    unsigned type;
    // Where a first child would start: the value's end rounded up to 4. At or beyond end when the
    // node has no children.
    std::size_t children;
};

// The node at start, which must lie within limit; the root is cut at limit instead, so that a
// block copied only in part still shows the children that it holds whole.
std::optional<Node> nodeAt(const unsigned char* block, std::size_t start, std::size_t limit,
                           bool cutAtLimit) {
    // The start test comes first so that limit - start cannot wrap; the 6-byte header must lie
    // inside limit.
    if (start > limit || limit - start < 6) {
        return std::nullopt;
    }
    const std::size_t length = le16(block + start);
    // A Length under 6 cannot hold the header, and a node ending where it starts would keep the
    // sibling walk in VersionQueryValue at one offset.
    if (length < 6) {
        return std::nullopt;
    }
    Node node{};
    // Only the root may be cut. A root of Length 900 in a 600-byte copy ends at 600, and its
    // children are still checked against 600 without a cut.
    if (length > limit - start) {
        if (!cutAtLimit) {
            return std::nullopt;
        }
        node.end = limit;
    } else {
        node.end = start + length;
    }
    node.valueLength = le16(block + start + 2);
    node.type = le16(block + start + 4);
    const auto* keyStart = block + start + 6;
    const auto* keyEnd =
        static_cast<const unsigned char*>(std::memchr(keyStart, 0, node.end - (start + 6)));
    if (keyEnd == nullptr) {
        return std::nullopt;
    }
    node.key = std::string_view(reinterpret_cast<const char*>(keyStart),
                                static_cast<std::size_t>(keyEnd - keyStart));
    // The value starts after the key's zero byte, rounded up to 4 from the block start. A
    // 15-character key at offset 6 ends at 21, so its value begins at 24, and 52 bytes of value
    // put the children at 76.
    node.value = std::min(align4(static_cast<std::size_t>(keyEnd - block) + 1), node.end);
    // A ValueLength running past the node fails it rather than reaching into following nodes.
    if (node.valueLength > node.end - node.value) {
        return std::nullopt;
    }
    node.children = align4(node.value + node.valueLength);
    return node;
}

// Reads the numbers of an ELF file in its own byte order.
class ElfFile {
public:
    // Size is measured once by seeking to the end; an unopened or empty file has size 0, so every
    // read fails.
    explicit ElfFile(const std::string& name) : in_(name, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
    }

    std::uint64_t size() const { return size_; }

    bool read(std::uint64_t offset, std::size_t count, unsigned char* out) {
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        // clear() drops the failure state of an earlier short read, so this seek and read can
        // work.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }

    // Set from the ELF header before any other number is read.
    bool bigEndian = false;

    // Builds the value most significant byte first. Little-endian bytes 34 12 give 0x1234.
    std::uint64_t number(const unsigned char* p, std::size_t bytes) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t at = bigEndian ? i : bytes - 1 - i;
            v = v << 8 | p[at];
        }
        return v;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// Only the fields this lookup needs, each widened to 64 bits whatever the ELF class.
struct SectionHeader {
    std::uint64_t name;
    std::uint64_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t link;
};

// The version block of the file, if it is an ELF file with a well-formed one.
std::optional<std::vector<unsigned char>> versionBlockOf(const std::string& fileName) {
    ElfFile elf(fileName);
    unsigned char header[64];
    // 52 bytes is the 32-bit header; a 64-bit file's 64-byte header is read again once the class
    // is known.
    if (!elf.read(0, 52, header) || std::memcmp(header, "\x7f" "ELF", 4) != 0) {
        return std::nullopt;
    }
    const unsigned elfClass = header[4];
    if ((elfClass != 1 && elfClass != 2) || (header[5] != 1 && header[5] != 2)) {
        return std::nullopt;
    }
    elf.bigEndian = header[5] == 2;
    const bool wide = elfClass == 2;
    if (wide && !elf.read(0, 64, header)) {
        return std::nullopt;
    }

    // Offsets of the fields in the file header and in a section header, 32- and 64-bit.
    const std::uint64_t tableOffset = wide ? elf.number(header + 0x28, 8)
                                           : elf.number(header + 0x20, 4);
    const std::uint64_t entrySize = elf.number(header + (wide ? 0x3A : 0x2E), 2);
    std::uint64_t count = elf.number(header + (wide ? 0x3C : 0x30), 2);
    std::uint64_t namesIndex = elf.number(header + (wide ? 0x3E : 0x32), 2);
    const std::size_t needed = wide ? 64 : 40;
    // An offset of 0 means there is no section header table. An entry smaller than the bytes read
    // from it (40 or 64) is refused.
    if (tableOffset == 0 || entrySize < needed) {
        return std::nullopt;
    }

    auto sectionAt = [&](std::uint64_t index) -> std::optional<SectionHeader> {
        unsigned char raw[64];
        // index is bounded by the number of whole entries between the table and the file end, so
        // index * entrySize cannot wrap; the read still checks the entry lies within the file.
        if (index > (elf.size() - std::min(elf.size(), tableOffset)) / entrySize ||
            !elf.read(tableOffset + index * entrySize, needed, raw)) {
            return std::nullopt;
        }
        if (wide) {
            return SectionHeader{elf.number(raw, 4), elf.number(raw + 4, 4),
                                 elf.number(raw + 24, 8), elf.number(raw + 32, 8),
                                 elf.number(raw + 40, 4)};
        }
        return SectionHeader{elf.number(raw, 4), elf.number(raw + 4, 4), elf.number(raw + 16, 4),
                             elf.number(raw + 20, 4), elf.number(raw + 24, 4)};
    };

    // Files with very many sections keep the true count and the names index in the first
    // section header.
    if (count == 0 || namesIndex == 0xFFFF) {
        const std::optional<SectionHeader> first = sectionAt(0);
        if (!first) {
            return std::nullopt;
        }
        if (count == 0) count = first->size;
        if (namesIndex == 0xFFFF) namesIndex = first->link;
    }
    const std::optional<SectionHeader> names = sectionAt(namesIndex);
    if (!names || names->offset > elf.size() || names->size > elf.size() - names->offset) {
        return std::nullopt;
    }

    // Sections of this type take no bytes in the file, so their offset holds no block.
    constexpr std::uint64_t kNoBits = 8;
    // One byte past the name must be its terminator, so a longer name that begins with the same
    // bytes does not match.
    std::vector<unsigned char> name(kSectionName.size() + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::optional<SectionHeader> section = sectionAt(i);
        if (!section) {
            return std::nullopt;
        }
        if (section->type == kNoBits || section->name >= names->size ||
            names->size - section->name < name.size() ||
            !elf.read(names->offset + section->name, name.size(), name.data()) ||
            std::memcmp(name.data(), kSectionName.data(), kSectionName.size()) != 0 ||
            name.back() != 0) {
            continue;
        }
        // The first section with the name decides; a size below the header or above what 16-bit
        // lengths allow fails the lookup without trying later sections.
        if (section->size < 6 || section->size > kMaxBlock) {
            return std::nullopt;
        }
        std::vector<unsigned char> block(static_cast<std::size_t>(section->size));
        if (!elf.read(section->offset, block.size(), block.data())) {
            return std::nullopt;
        }
        const std::optional<Node> root = nodeAt(block.data(), 0, block.size(), false);
        if (!root || root->key != kRootKey) {
            return std::nullopt;
        }
        return block;
    }
    return std::nullopt;
}

} // namespace

std::string ExecutablePath() {
    // Grow the buffer until the link fits, so that a long path stays whole.
    std::vector<char> buffer(256);
    for (;;) {
        // readlink writes no terminator and fills the whole buffer when the path may be cut, so
        // only a shorter result is known whole; the buffer doubles from 256.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return std::string();
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::uint32_t VersionInfoSize(const std::string& fileName) {
    const auto block = versionBlockOf(fileName);
    // The block itself, with nothing added: queries read texts in place.
    return block ? static_cast<std::uint32_t>(block->size()) : 0;
}

bool VersionInfoData(const std::string& fileName, std::uint32_t length, void* block) {
    const auto data = versionBlockOf(fileName);
    if (!data || length == 0) {
        return false;
    }
    // A shorter length copies only the start of the block; queries on that copy still find the
    // children it holds whole, because the root is cut at blockLength.
    std::memcpy(block, data->data(), std::min<std::size_t>(length, data->size()));
    return true;
}

bool VersionQueryValue(void* block, std::uint32_t blockLength, const std::string& path,
                       const char** value, std::uint32_t* length) {
    *value = nullptr;
    *length = 0;
    const auto* bytes = static_cast<const unsigned char*>(block);
    std::optional<Node> node = nodeAt(bytes, 0, blockLength, true);
    if (!node) {
        return false;
    }
    // Takes one path part per level: among node's children in order, the first whose key matches
    // ignoring ASCII case. An empty path leaves the root, and its value is returned.
    for (std::string_view part : pathParts(path)) {
        std::optional<Node> match;
        for (std::size_t at = node->children; at < node->end;) {
            const std::optional<Node> child = nodeAt(bytes, at, node->end, false);
            // A malformed child ends the search at this level, so the part counts as not found.
            if (!child) {
                break;
            }
            if (equalsIgnoringAsciiCase(child->key, part)) {
                match = child;
                break;
            }
            // The next sibling starts at this child's end rounded up to 4.
            at = align4(child->end);
        }
        if (!match) {
            return false;
        }
        node = match;
    }
    // A text must end in its zero byte within ValueLength, so callers may read it as a C string;
    // an empty text is that byte alone, ValueLength 1.
    if (node->type == 1 &&
        (node->valueLength == 0 || bytes[node->value + node->valueLength - 1] != 0)) {
        return false;
    }
    *value = reinterpret_cast<const char*>(bytes + node->value);
    *length = static_cast<std::uint32_t>(node->valueLength);
    return true;
}

#endif

} // namespace vozedu::platform
