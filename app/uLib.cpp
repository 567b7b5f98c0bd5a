#include "app/uLib.h"

#include "platform/version_info.h"

#include <string_view>
#include <vector>

// Order matters: AppExeName and AppInfo are constant-initialised, so they exist before the
// unit's set-up below runs, and AppExeName, declared first, is destroyed after it.
std::string AppExeName;
TAppInfo* AppInfo = nullptr;

TAppInfo::TAppInfo() : Lang("0409") {}

void TAppInfo::ReadVersionInfo() {
    static constexpr std::string_view kKeys[] = {
        "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
        "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
    };
    std::string TAppInfo::*const fields[] = {
        &TAppInfo::CompanyName,     &TAppInfo::FileDescription,  &TAppInfo::FileVersion,
        &TAppInfo::InternalName,    &TAppInfo::LegalCopyright,   &TAppInfo::LegalTradeMarks,
        &TAppInfo::OriginalFilename, &TAppInfo::ProductName,     &TAppInfo::ProductVersion,
        &TAppInfo::Comments,
    };
    std::vector<std::string> values = vozedu::platform::VersionStrings(FileName, Lang + "04E4", kKeys);
    // A file without version data leaves the values as they were.
    for (size_t i = 0; i < values.size(); ++i) this->*fields[i] = std::move(values[i]);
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
