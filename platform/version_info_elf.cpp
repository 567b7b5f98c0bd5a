// Version data from the ELF section of an executable, and the executable's path.

#include "platform/version_info.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include <fstream>
#include <optional>
#include <unistd.h>

#include "platform/version_keys.h"

namespace vozedu::platform {

namespace {

constexpr std::string_view kSectionName = VOZEDU_VERSION_SECTION;
constexpr std::string_view kRootKey = "VS_VERSION_INFO";
// Node lengths are 16 bits, so a real block is never larger than this.
constexpr std::uint64_t kMaxBlock = 0x10000;

// Reads a 16-bit number that is always little-endian, whatever the ELF file's byte order: bytes
// 0x34 0x12 give 0x1234.
std::uint32_t Le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

// Rounds up to a multiple of 4: 21 gives 24, and 24 stays 24.
std::size_t Align4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// One node of the block (layout in platform/version_embed.cpp); offsets from the block start.
struct Node {
    // Offset just past the node; for a root cut at the limit, the limit itself.
    std::size_t end;
    std::string_view key;
    // Offset of the value: just after the key's zero byte, rounded up to 4, and never past end.
    std::size_t value;
    std::size_t valueLength;
    unsigned type;
    // Offset of the first child: the end of the value rounded up to 4; may lie at or past end when
    // there are none.
    std::size_t children;
};

// The node at start, which must lie within limit; the root is cut at limit instead, so that a
// block copied only in part still shows the children that it holds whole.
std::optional<Node> NodeAt(const unsigned char* block, std::size_t start, std::size_t limit,
                           bool cutAtLimit) {
    // Every node starts with three 16-bit fields (length, value length, type), so fewer than 6
    // bytes before the limit cannot hold one.
    if (start > limit || limit - start < 6) return std::nullopt;
    const std::size_t length = Le16(block + start);
    // A length under 6 is rejected. This also makes the sibling walk in VersionQueryValue always
    // move forward.
    if (length < 6) return std::nullopt;
    Node node{};
    if (length > limit - start) {
        if (!cutAtLimit) return std::nullopt;
        node.end = limit;
    } else {
        node.end = start + length;
    }
    node.valueLength = Le16(block + start + 2);
    node.type = Le16(block + start + 4);
    const auto* keyStart = block + start + 6;
    const auto* keyEnd =
        static_cast<const unsigned char*>(std::memchr(keyStart, 0, node.end - (start + 6)));
    if (keyEnd == nullptr) return std::nullopt;
    node.key = std::string_view(reinterpret_cast<const char*>(keyStart),
                                static_cast<std::size_t>(keyEnd - keyStart));
    // For the root at 0 with key "VS_VERSION_INFO", the key spans 6..20 and its zero is at 21. So
    // 22 rounds to a value at 24.
    node.value = std::min(Align4(static_cast<std::size_t>(keyEnd - block) + 1), node.end);
    // valueLength is taken as a byte count for every node type, and the value must fit within the
    // node.
    if (node.valueLength > node.end - node.value) return std::nullopt;
    node.children = Align4(node.value + node.valueLength);
    return node;
}

// Reads the numbers of an ELF file in its own byte order.
class ElfFile {
public:
    // size_ stays 0 when the file cannot be opened, so every Read then fails.
    explicit ElfFile(const std::string& name) : in_(name, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
    }

    std::uint64_t Size() const { return size_; }

    bool Read(std::uint64_t offset, std::size_t count, unsigned char* out) {
        // Checked without adding offset and count, so huge values cannot overflow.
        if (offset > size_ || count > size_ - offset) return false;
        // Clears the flags a short read left, or the next seek and read would fail.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }

    bool BigEndian = false;

    // Bytes 01 02 give 0x0201 when little-endian and 0x0102 when big-endian.
    std::uint64_t Number(const unsigned char* p, std::size_t bytes) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t at = BigEndian ? i : bytes - 1 - i;
            v = v << 8 | p[at];
        }
        return v;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

struct SectionHeader {
    std::uint64_t name;
    std::uint64_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t link;
};

// The version block of the file, if it is an ELF file with a well-formed one.
std::optional<std::vector<unsigned char>> VersionBlockOf(const std::string& fileName) {
    ElfFile elf(fileName);
    unsigned char header[64];
    // 52 bytes is the 32-bit header; a 64-bit header is read again whole below.
    if (!elf.Read(0, 52, header) || std::memcmp(header, "\x7f" "ELF", 4) != 0) return std::nullopt;
    const unsigned elfClass = header[4];
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the data encoding (1
    // little-endian, 2 big-endian).
    if ((elfClass != 1 && elfClass != 2) || (header[5] != 1 && header[5] != 2)) return std::nullopt;
    elf.BigEndian = header[5] == 2;
    const bool wide = elfClass == 2;
    if (wide && !elf.Read(0, 64, header)) return std::nullopt;

    // Offsets of the fields in the file header and in a section header, 32- and 64-bit.
    const std::uint64_t tableOffset = wide ? elf.Number(header + 0x28, 8)
                                           : elf.Number(header + 0x20, 4);
    const std::uint64_t entrySize = elf.Number(header + (wide ? 0x3A : 0x2E), 2);
    std::uint64_t count = elf.Number(header + (wide ? 0x3C : 0x30), 2);
    std::uint64_t namesIndex = elf.Number(header + (wide ? 0x3E : 0x32), 2);
    const std::size_t needed = wide ? 64 : 40;
    // A zero table offset means the file has no section headers. A smaller entry could not hold
    // the fields read.
    if (tableOffset == 0 || entrySize < needed) return std::nullopt;

    auto sectionAt = [&](std::uint64_t index) -> std::optional<SectionHeader> {
        unsigned char raw[64];
        // The index is bounded by how many entries fit between the table and the file's end, so
        // index * entrySize cannot overflow.
        if (index > (elf.Size() - std::min(elf.Size(), tableOffset)) / entrySize ||
            !elf.Read(tableOffset + index * entrySize, needed, raw)) {
            return std::nullopt;
        }
        if (wide) {
            // 64-bit section header: name at 0, type at 4, offset at 24, size at 32, link at 40.
            return SectionHeader{elf.Number(raw, 4), elf.Number(raw + 4, 4),
                                 elf.Number(raw + 24, 8), elf.Number(raw + 32, 8),
                                 elf.Number(raw + 40, 4)};
        }
        // 32-bit section header: offset at 16, size at 20, link at 24.
        return SectionHeader{elf.Number(raw, 4), elf.Number(raw + 4, 4), elf.Number(raw + 16, 4),
                             elf.Number(raw + 20, 4), elf.Number(raw + 24, 4)};
    };

    // Files with very many sections keep the true count and the names index in the first
    // section header.
    if (count == 0 || namesIndex == 0xFFFF) {
        const std::optional<SectionHeader> first = sectionAt(0);
        if (!first) return std::nullopt;
        if (count == 0) count = first->size;
        if (namesIndex == 0xFFFF) namesIndex = first->link;
    }
    const std::optional<SectionHeader> names = sectionAt(namesIndex);
    // The section-name strings must lie wholly within the file.
    if (!names || names->offset > elf.Size() || names->size > elf.Size() - names->offset) {
        return std::nullopt;
    }

    // Sections of this type occupy no bytes in the file, so none can hold the block.
    constexpr std::uint64_t kNoBits = 8;
    // One byte longer than the name, so that the zero after it is read too. A longer name with the
    // same start then fails the last check.
    std::vector<unsigned char> name(kSectionName.size() + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::optional<SectionHeader> section = sectionAt(i);
        if (!section) return std::nullopt;
        if (section->type == kNoBits || section->name >= names->size ||
            names->size - section->name < name.size() ||
            !elf.Read(names->offset + section->name, name.size(), name.data()) ||
            std::memcmp(name.data(), kSectionName.data(), kSectionName.size()) != 0 ||
            name.back() != 0) {
            continue;
        }
        // The first section with the matching name decides. A bad size there rejects the file
        // instead of searching on.
        if (section->size < 6 || section->size > kMaxBlock) return std::nullopt;
        std::vector<unsigned char> block(static_cast<std::size_t>(section->size));
        if (!elf.Read(section->offset, block.size(), block.data())) return std::nullopt;
        // The root must fit whole here; only look-ups on a partial copy cut it.
        const std::optional<Node> root = NodeAt(block.data(), 0, block.size(), false);
        if (!root || root->key != kRootKey) return std::nullopt;
        return block;
    }
    return std::nullopt;
}

} // namespace

std::string ExecutablePath() {
    // Grow the buffer until the link fits, so that a long path stays whole.
    std::vector<char> buffer(256);
    for (;;) {
        // readlink adds no zero byte. A result that fills the buffer may be cut short, so the
        // buffer doubles (256, then 512) and the call repeats.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::uint32_t VersionInfoSize(const std::string& fileName) {
    const auto block = VersionBlockOf(fileName);
    // The section's bytes are the whole block: its text is already UTF-8, so no spare room is
    // added.
    return block ? static_cast<std::uint32_t>(block->size()) : 0;
}

bool VersionInfoData(const std::string& fileName, std::uint32_t length, void* block) {
    const auto data = VersionBlockOf(fileName);
    if (!data || length == 0) return false;
    // A shorter length takes only the block's start; the root is cut there later by the look-up.
    std::memcpy(block, data->data(), std::min<std::size_t>(length, data->size()));
    return true;
}

bool VersionQueryValue(void* block, std::uint32_t blockLength, const std::string& path,
                       const char** value, std::uint32_t* length) {
    *value = nullptr;
    *length = 0;
    const auto* bytes = static_cast<const unsigned char*>(block);
    // Cut at blockLength so that a partly copied block still gives the children it holds whole.
    std::optional<Node> node = NodeAt(bytes, 0, blockLength, true);
    if (!node) return false;
    for (std::string_view part : PathParts(path)) {
        std::optional<Node> match;
        // Siblings are stepped by their end rounded up to 4; the first key that matches wins over
        // any later duplicate.
        for (std::size_t at = node->children; at < node->end;) {
            const std::optional<Node> child = NodeAt(bytes, at, node->end, false);
            // A malformed child ends the search, so siblings after it cannot be found.
            if (!child) break;
            if (EqualsIgnoringAsciiCase(child->key, part)) {
                match = child;
                break;
            }
            at = Align4(child->end);
        }
        if (!match) return false;
        node = match;
    }
    // Type 1 marks text, which must end in a zero byte inside its value. An empty value fails too.
    if (node->type == 1 &&
        (node->valueLength == 0 || bytes[node->value + node->valueLength - 1] != 0)) {
        return false;
    }
    *value = reinterpret_cast<const char*>(bytes + node->value);
    *length = static_cast<std::uint32_t>(node->valueLength);
    return true;
}

} // namespace vozedu::platform
