#include <algorithm>

#include "platform/version_info.h"

namespace vozedu::platform {

std::string VersionValueText(const char* value, std::uint32_t length) {
    if (value == nullptr) return "";
    return std::string(value, std::find(value, value + length, '\0'));
}

std::vector<std::string> VersionStrings(const std::string& fileName, std::string_view table,
                                        std::span<const std::string_view> keys) {
    const std::uint32_t size = VersionInfoSize(fileName);
    if (static_cast<std::int32_t>(size) <= 0) return {};
    std::vector<unsigned char> block(size, 0);
    // A failed copy leaves the block zero-filled, and the queries then find nothing.
    VersionInfoData(fileName, size, block.data());

    // The query's result is not looked at: a key that the table lacks leaves the value pointer
    // null (the query clears it on failure), and the value becomes empty text.
    std::vector<std::string> values;
    values.reserve(keys.size());
    const std::string prefix = "StringFileInfo\\" + std::string(table) + "\\";
    for (const std::string_view key : keys) {
        const char* value = nullptr;
        std::uint32_t valueLength = 0;
        VersionQueryValue(block.data(), size, prefix + std::string(key), &value, &valueLength);
        values.push_back(VersionValueText(value, valueLength));
    }
    return values;
}

} // namespace vozedu::platform
