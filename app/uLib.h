#pragma once
// The program's facts about itself, set up before main runs and freed at program end.

#include <string>

#include "platform/version_info.h"

class TAppInfo {
public:
    std::string Lang;
    std::string FileName;
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTradeMarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;

    TAppInfo();
    // Reads the string table Lang + "04E4" of the version data of FileName into the ten values.
    void ReadVersionInfo();
};

// Full path of the running executable (UTF-8).
extern std::string AppExeName;
// The one TAppInfo, owned by this unit.
extern TAppInfo* AppInfo;

using vozedu::platform::VersionValueText;
