// The version block that a Linux Vozedu executable carries in its ELF section ".vozedu_version",
// built at compile time from version_table.h. It is the Windows VERSIONINFO tree with 8-bit
// (UTF-8) keys and text instead of UTF-16, so that the same key paths find the same values.
//
// Every number is little-endian. A node starts at an offset that is a multiple of 4 from the
// start of the block and is laid out as
//
//   +0  u16  Length       bytes from the node's start to the end of its last child, or of its
//                         value when it has no children; no padding after that end
//   +2  u16  ValueLength  bytes of the value (0: no value); text counts its zero terminator
//   +4  u16  Type         1: the value is zero-terminated UTF-8 text; 0: binary, or no value
//   +6       Key          UTF-8, a zero byte, then zero bytes up to a multiple of 4
//            Value        ValueLength bytes, then zero bytes up to a multiple of 4
//            Children     nodes, one after the other, each starting at a multiple of 4
//
// The block is one root node; its children, in this order:
//
//   "VS_VERSION_INFO"   Type 0, value: the fixed part, 13 u32 (52 bytes):
//                         signature 0xFEEF04BD, structure version 0x00010000,
//                         file version 1.0.2.0 as 0x00010000 0x00020000,
//                         product version 1.0.2.0 as 0x00010000 0x00020000,
//                         flag mask 0x3F, flags 0, OS 4 (32-bit Windows), type 1 (application),
//                         subtype 0, date 0 0
//     "StringFileInfo"  no value
//       "041D04E4"      no value: the one string table, Swedish with code page 1252
//         CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
//         LegalTrademarks, OriginalFilename, ProductName, ProductVersion, Comments
//                       in this order, each Type 1 with its text (an empty text is the zero
//                       byte alone, ValueLength 1)
//     "VarFileInfo"     no value
//       "Translation"   Type 0, value: u16 0x041D, u16 0x04E4 (one language and code page)
//
// The version numbers above are those of the CMake project at the time of the build.

#include "platform/version_info.h"
#include "resources/version_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Writes the block into a buffer, or, without one, only counts its bytes.
class BlockWriter {
public:
    constexpr explicit BlockWriter(unsigned char* out) : out_(out) {}

    constexpr std::size_t size() const { return pos_; }

    constexpr void byte(unsigned value) {
        if (out_ != nullptr) {
            out_[pos_] = static_cast<unsigned char>(value);
        }
        ++pos_;
    }
    constexpr void u16(unsigned value) {
        byte(value & 0xFF);
        byte((value >> 8) & 0xFF);
    }
    constexpr void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    constexpr void text(std::string_view s) {
        for (char c : s) {
            byte(static_cast<unsigned char>(c));
        }
        byte(0);
    }
    constexpr void align() {
        while (pos_ % 4 != 0) {
            byte(0);
        }
    }

    // Starts a node: header with the lengths still open, key; returns where it starts.
    constexpr std::size_t open(std::string_view key, unsigned valueLength, unsigned type) {
        align();
        const std::size_t start = pos_;
        u16(0);
        u16(valueLength);
        u16(type);
        text(key);
        align();
        return start;
    }
    // Ends the node that starts at start: its Length is what has been written since.
    constexpr void close(std::size_t start) {
        const std::size_t length = pos_ - start;
        if (out_ != nullptr) {
            out_[start] = static_cast<unsigned char>(length & 0xFF);
            out_[start + 1] = static_cast<unsigned char>((length >> 8) & 0xFF);
        }
    }

private:
    unsigned char* out_;
    std::size_t pos_ = 0;
};

struct StringEntry {
    std::string_view key;
    std::string_view value;
};

#define VOZEDU_EMBED_ENTRY(key, value) StringEntry{key, value},
constexpr StringEntry kStrings[] = {VOZEDU_VERSION_STRINGS(VOZEDU_EMBED_ENTRY)};
#undef VOZEDU_EMBED_ENTRY

constexpr std::uint32_t kVersionHigh = (VOZEDU_VERSION_MAJOR << 16) | VOZEDU_VERSION_MINOR;
constexpr std::uint32_t kVersionLow = (VOZEDU_VERSION_PATCH << 16) | VOZEDU_VERSION_TWEAK;

constexpr void writeBlock(BlockWriter& w) {
    const std::size_t root = w.open("VS_VERSION_INFO", 13 * 4, 0);
    w.u32(0xFEEF04BD);
    w.u32(0x00010000);
    w.u32(kVersionHigh);
    w.u32(kVersionLow);
    w.u32(kVersionHigh);
    w.u32(kVersionLow);
    w.u32(VOZEDU_VERSION_FLAGS_MASK);
    w.u32(VOZEDU_VERSION_FLAGS);
    w.u32(VOZEDU_VERSION_OS);
    w.u32(VOZEDU_VERSION_TYPE);
    w.u32(VOZEDU_VERSION_SUBTYPE);
    w.u32(0);
    w.u32(0);

    const std::size_t stringInfo = w.open("StringFileInfo", 0, 0);
    const std::size_t table = w.open(VOZEDU_VERSION_TABLE, 0, 0);
    for (const StringEntry& entry : kStrings) {
        const std::size_t node =
            w.open(entry.key, static_cast<unsigned>(entry.value.size() + 1), 1);
        w.text(entry.value);
        w.close(node);
    }
    w.close(table);
    w.close(stringInfo);

    const std::size_t varInfo = w.open("VarFileInfo", 0, 0);
    const std::size_t translation = w.open("Translation", 4, 0);
    w.u16(VOZEDU_VERSION_LANGUAGE);
    w.u16(VOZEDU_VERSION_CODEPAGE);
    w.close(translation);
    w.close(varInfo);

    w.close(root);
}

constexpr std::size_t kBlockSize = [] {
    BlockWriter counter(nullptr);
    writeBlock(counter);
    return counter.size();
}();
static_assert(kBlockSize < 0x10000, "node lengths are 16 bits");

constexpr std::array<unsigned char, kBlockSize> buildBlock() {
    std::array<unsigned char, kBlockSize> block{};
    BlockWriter writer(block.data());
    writeBlock(writer);
    return block;
}

// Referenced by nothing: "used" and "retain" keep it through compiler and linker alike.
[[gnu::section(VOZEDU_VERSION_SECTION), gnu::used, gnu::retain]] constinit const
    std::array<unsigned char, kBlockSize> versionBlock = buildBlock();

} // namespace
