#pragma once
// The program's facts about itself, set up before main runs and freed at program end.

#include <cstdint>
#include <string>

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

// The text of a value that a version-data query found: up to its zero byte and never past its
// length, since a damaged file may hold a key's value as binary data without the zero. Nothing
// found (a null value) is empty text.
std::string VersionValueText(const char* value, std::uint32_t length);

// Full path of the running executable (UTF-8).
extern std::string AppExeName;
// The one TAppInfo, owned by this unit.
extern TAppInfo* AppInfo;
