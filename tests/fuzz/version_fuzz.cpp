// libFuzzer target: any bytes as a file whose version data is asked for, and as a version block
// itself. Whatever is found lies wholly inside the block, and text ends in its zero byte.
// Built with -DVOZEDU_FUZZ=ON (clang); run as build-san/tests/version_fuzz -max_total_time=60.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/version_info.h"

namespace {

const char* const kPaths[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "StringFileInfo\\041D04E4\\ProductName",
    "StringFileInfo\\041D04E4\\FileVersion",
    "stringfileinfo\\041d04e4\\comments",
    "StringFileInfo\\041D04E4",
    "StringFileInfo",
    "",
};

void Check(bool ok) {
    if (!ok) std::abort();
}

void QueryAll(std::vector<unsigned char>& block) {
    const auto size = static_cast<std::uint32_t>(block.size());
    const auto* begin = reinterpret_cast<const char*>(block.data());
    for (const char* path : kPaths) {
        const char* value = nullptr;
        std::uint32_t length = 0;
        if (!vozedu::platform::VersionQueryValue(block.data(), size, path, &value, &length)) {
            Check(value == nullptr && length == 0);
            continue;
        }
        Check(value >= begin && length <= block.size() - static_cast<std::size_t>(value - begin));
        if (std::strncmp(path, "String", 6) == 0 || std::strncmp(path, "string", 6) == 0) {
            Check(length >= 1 && value[length - 1] == '\0');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vozedu::platform;
    std::vector<unsigned char> raw(data, data + size);
    QueryAll(raw);

    static const std::string file =
        (std::filesystem::temp_directory_path() / ("vozedu-version-fuzz-" + std::to_string(getpid())))
            .string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::uint32_t needed = VersionInfoSize(file);
    if (needed == 0) return 0;
    std::vector<unsigned char> block(needed, 0xA5);
    Check(VersionInfoData(file, needed, block.data()));
    QueryAll(block);
    // A copy cut short: only what it holds whole is found.
    std::vector<unsigned char> part(needed / 2 + 1, 0xA5);
    Check(VersionInfoData(file, static_cast<std::uint32_t>(part.size()), part.data()));
    QueryAll(part);
    return 0;
}
