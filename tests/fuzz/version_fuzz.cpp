// libFuzzer target: any bytes as a file whose version data is asked for, and as a version block
// itself. Whatever is found lies wholly inside the block, and text ends in its zero byte.
// Built with -DVOZEDU_FUZZ=ON (clang); run as build-san/tests/version_fuzz -max_total_time=60.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/uLib.h"
#include "platform/version_info.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The paths asked for, and whether what they find is a text (a key of the string table; the
// nodes above the keys hold no value).
const struct {
    const char* path;
    bool text;
} kPaths[] = {
    {"\\", false},
    {"\\VarFileInfo\\Translation", false},
    {"StringFileInfo\\041D04E4\\ProductName", true},
    {"StringFileInfo\\041D04E4\\FileVersion", true},
    {"stringfileinfo\\041d04e4\\comments", true},
    {"StringFileInfo\\041D04E4", false},
    {"StringFileInfo", false},
    {"", false},
};

using vozedu::fuzz::Check;

vozedu::fuzz::ScratchFile file("vozedu-version-fuzz");

void QueryAll(std::vector<unsigned char>& block) {
    const auto size = static_cast<std::uint32_t>(block.size());
    const auto* begin = reinterpret_cast<const char*>(block.data());
    for (const auto& [path, text] : kPaths) {
        const char* value = nullptr;
        std::uint32_t length = 0;
        if (!vozedu::platform::VersionQueryValue(block.data(), size, path, &value, &length)) {
            Check(value == nullptr && length == 0);
            continue;
        }
        Check(value >= begin && length <= block.size() - static_cast<std::size_t>(value - begin));
        // A damaged block may type a key's value as binary, without its zero: the text that is
        // taken from it ends at its length all the same.
        if (text) Check(VersionValueText(value, length).size() <= length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vozedu::platform;
    std::vector<unsigned char> raw(data, data + size);
    QueryAll(raw);

    const std::string& name = file.Write(data, size);
    const std::uint32_t needed = VersionInfoSize(name);
    if (needed == 0) return 0;
    std::vector<unsigned char> block(needed, 0xA5);
    Check(VersionInfoData(name, needed, block.data()));
    QueryAll(block);
    // A copy cut short: only what it holds whole is found.
    std::vector<unsigned char> part(needed / 2 + 1, 0xA5);
    Check(VersionInfoData(name, static_cast<std::uint32_t>(part.size()), part.data()));
    QueryAll(part);
    return 0;
}
