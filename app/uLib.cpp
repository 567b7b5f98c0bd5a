#include "app/uLib.h"

#include "platform/version_info.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Order matters: AppExeName and AppInfo are constant-initialised, so they exist before the
// unit's set-up below runs, and AppExeName, declared first, is destroyed after it.
std::string AppExeName;
TAppInfo* AppInfo = nullptr;

TAppInfo::TAppInfo() : Lang("0409") {}

void TAppInfo::ReadVersionInfo() {
    using namespace vozedu::platform;

    const char* value = nullptr;
    std::uint32_t valueLength = 0;

    const std::uint32_t size = VersionInfoSize(FileName);
    if (static_cast<std::int32_t>(size) <= 0) {
        return;
    }
    std::vector<unsigned char> block(size, 0);
    // A failed copy leaves the block zero-filled, and the queries then find nothing.
    VersionInfoData(FileName, size, block.data());

    struct Key {
        const char* literal;
        std::string TAppInfo::*field;
    };
    static constexpr Key kKeys[] = {
        {"04E4\\CompanyName", &TAppInfo::CompanyName},
        {"04E4\\FileDescription", &TAppInfo::FileDescription},
        {"04E4\\FileVersion", &TAppInfo::FileVersion},
        {"04E4\\InternalName", &TAppInfo::InternalName},
        {"04E4\\LegalCopyright", &TAppInfo::LegalCopyright},
        {"04E4\\LegalTradeMarks", &TAppInfo::LegalTradeMarks},
        {"04E4\\OriginalFilename", &TAppInfo::OriginalFilename},
        {"04E4\\ProductName", &TAppInfo::ProductName},
        {"04E4\\ProductVersion", &TAppInfo::ProductVersion},
        {"04E4\\Comments", &TAppInfo::Comments},
    };
    // The query's result is not looked at: a key that the table lacks leaves the value pointer
    // null (the query clears it on failure), and the field becomes empty text.
    for (const Key& key : kKeys) {
        const std::string path = "StringFileInfo\\" + Lang + key.literal;
        VersionQueryValue(block.data(), size, path, &value, &valueLength);
        this->*key.field = VersionValueText(value, valueLength);
    }
}

std::string VersionValueText(const char* value, std::uint32_t length) {
    if (value == nullptr) return "";
    return std::string(value, std::find(value, value + length, '\0'));
}

namespace {

// Set-up before main and release at exit. This object lives in the same file as AppInfo, so
// any program that refers to AppInfo links it in, static library or not.
struct UnitLifetime {
    UnitLifetime() {
        AppExeName = vozedu::platform::ExecutablePath();
        AppInfo = new TAppInfo;
        AppInfo->Lang = "041D";
        AppInfo->FileName = AppExeName;
        AppInfo->ReadVersionInfo();
    }
    ~UnitLifetime() {
        delete AppInfo;
        AppInfo = nullptr;
        AppExeName.clear();
        AppExeName.shrink_to_fit();
    }
    UnitLifetime(const UnitLifetime&) = delete;
    UnitLifetime& operator=(const UnitLifetime&) = delete;
};

const UnitLifetime unitLifetime;

} // namespace
