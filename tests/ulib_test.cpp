// The program's facts about itself: the executable's path, and the version strings read back
// from the very file that carries them.

#include "app/uLib.h"
#include "platform/version_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace vozedu::platform;

namespace {

const std::string kDescription = "Ber\xC3\xA4kna en cirkel fr\xC3\xA5n 3 eller fler punkter";

// The ten keys of the string table, the TAppInfo member each fills, and the value that the
// executables of this project carry.
struct VersionKey {
    const char* key;
    std::string TAppInfo::*member;
    std::string value;
};
const VersionKey kVersionKeys[] = {
    {"CompanyName", &TAppInfo::CompanyName, "Vozedu-verkstan"},
    {"FileDescription", &TAppInfo::FileDescription, kDescription},
    {"FileVersion", &TAppInfo::FileVersion, "1.0.2.0"},
    {"InternalName", &TAppInfo::InternalName, ""},
    {"LegalCopyright", &TAppInfo::LegalCopyright, ""},
    {"LegalTrademarks", &TAppInfo::LegalTradeMarks, ""},
    {"OriginalFilename", &TAppInfo::OriginalFilename, ""},
    {"ProductName", &TAppInfo::ProductName, "Vozedu"},
    {"ProductVersion", &TAppInfo::ProductVersion, "1.0.0.0"},
    {"Comments", &TAppInfo::Comments, "vozedu@example.org"},
};

void expectAllValues(const TAppInfo& info, const std::string& expected) {
    for (const VersionKey& k : kVersionKeys) {
        EXPECT_EQ(info.*k.member, expected) << k.key;
    }
}

void fillAllValues(TAppInfo& info, const std::string& text) {
    for (const VersionKey& k : kVersionKeys) {
        info.*k.member = text;
    }
}

TAppInfo readSwedish(const std::string& fileName) {
    TAppInfo info;
    info.Lang = "041D";
    info.FileName = fileName;
    info.ReadVersionInfo();
    return info;
}

std::vector<char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> versionBlockOf(const std::string& fileName) {
    std::vector<unsigned char> block(VersionInfoSize(fileName));
    if (!block.empty()) {
        EXPECT_TRUE(VersionInfoData(fileName, static_cast<std::uint32_t>(block.size()),
                                    block.data()));
    }
    return block;
}

// A directory of its own for one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::path(testing::TempDir()) /
                ("ulib_" + std::to_string(getpid()) + "_" + test->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A copy of this test executable in which one text of the version block, found by its bytes,
// is replaced by another of the same length: the block stays well-formed.
fs::path copyWithRenamed(const fs::path& dir, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    std::vector<char> bytes = readFile(AppExeName);
    const std::vector<unsigned char> block = versionBlockOf(AppExeName);
    auto at = std::search(bytes.begin(), bytes.end(), block.begin(), block.end(),
                          [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
    EXPECT_NE(at, bytes.end()) << "the block lies in the file as it is";
    const std::string needle = from + '\0';
    auto key = std::search(at, at + static_cast<std::ptrdiff_t>(block.size()), needle.begin(),
                           needle.end());
    EXPECT_NE(key, at + static_cast<std::ptrdiff_t>(block.size())) << from;
    std::copy(to.begin(), to.end(), key);
    const fs::path copy = dir / ("renamed_" + to);
    writeFile(copy, bytes);
    return copy;
}

// Runs a program and gives its output lines; fails the test if it does not exit with 0.
std::vector<std::string> runLines(const fs::path& program) {
    std::vector<std::string> lines;
    FILE* pipe = popen(("'" + program.string() + "'").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << program;
        return lines;
    }
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, n);
    }
    EXPECT_EQ(pclose(pipe), 0) << program;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// ---- the one AppInfo, as the program finds it ----

TEST(AppInfo, IsReadBeforeMainFromThisExecutable) {
    ASSERT_NE(AppInfo, nullptr);
    EXPECT_EQ(AppInfo->Lang, "041D");
    EXPECT_EQ(AppInfo->FileName, AppExeName);
    for (const VersionKey& k : kVersionKeys) {
        EXPECT_EQ(AppInfo->*k.member, k.value) << k.key;
    }
    // The window's title.
    EXPECT_EQ(AppInfo->ProductName + " v" + AppInfo->FileVersion, "Vozedu v1.0.2.0");
}

TEST(AppInfo, AppExeNameIsTheFullPathOfThisExecutable) {
    const fs::path path(AppExeName);
    EXPECT_TRUE(path.is_absolute()) << AppExeName;
    EXPECT_EQ(path.filename().string(), "ulib_test");
    EXPECT_TRUE(fs::is_regular_file(path)) << AppExeName;
    EXPECT_EQ(ExecutablePath(), AppExeName);
}

// The path comes whole from wherever the executable lies, and the version data is read
// through it: beyond 260 characters, with non-ASCII and blanks, and started through a link
// (the system reports the file linked to).
TEST(AppInfo, PathIsKeptWholeWhereverTheExecutableLies) {
    ScratchDir scratch;
    const std::string longName(120, 'l');
    struct Case {
        const char* what;
        fs::path dir;
    } cases[] = {
        {"long", scratch.path() / longName / longName / longName},
        {"non-ASCII and blanks", scratch.path() / "m\xC3\xA4tdata fr\xC3\xA5n \xC3\xA5r 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.dir);
        const fs::path copy = c.dir / "vozedu-kopia";
        fs::copy_file(VOZEDU_PRINT_EXE, copy);
        const std::string expected = fs::canonical(copy).string();
        if (std::string(c.what) == "long") {
            ASSERT_GT(expected.size(), 360u);
        }
        const fs::path link = scratch.path() / (std::string("link-") + c.what[0]);
        fs::create_symlink(copy, link);
        for (const fs::path& started : {copy, link}) {
            EXPECT_EQ(runLines(started),
                      (std::vector<std::string>{expected, "Vozedu", "1.0.2.0"}))
                << started;
        }
    }
}

// ---- ReadVersionInfo ----

TEST(ReadVersionInfo, ConstructorStartsWithUsEnglishAndNothingElse) {
    const TAppInfo info;
    EXPECT_EQ(info.Lang, "0409");
    EXPECT_EQ(info.FileName, "");
    expectAllValues(info, "");
}

// Size 0: nothing is touched, so a fresh object stays empty and a filled one stays filled.
TEST(ReadVersionInfo, FileWithoutVersionDataLeavesTheFieldsAsTheyWere) {
    ScratchDir scratch;
    const fs::path text = scratch.path() / "punkter.txt";
    writeFile(text, {'1', ' ', '2', '\n'});
    const fs::path empty = scratch.path() / "tom";
    writeFile(empty, {});
    const fs::path truncated = scratch.path() / "truncated";
    {
        std::vector<char> bytes = readFile(AppExeName);
        bytes.resize(4096);
        writeFile(truncated, bytes);
    }
    const fs::path damagedRoot = copyWithRenamed(scratch.path(), "VS_VERSION_INFO", "VS_VERSION_INFX");

    const std::string files[] = {
        "",
        (scratch.path() / "saknas.exe").string(),
        scratch.path().string(),
        text.string(),
        empty.string(),
        VOZEDU_PLAIN_EXE,
        truncated.string(),
        damagedRoot.string(),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(VersionInfoSize(file), 0u);
        expectAllValues(readSwedish(file), "");

        TAppInfo filled;
        filled.Lang = "041D";
        filled.FileName = file;
        fillAllValues(filled, "kvar");
        filled.ReadVersionInfo();
        expectAllValues(filled, "kvar");
        EXPECT_EQ(filled.Lang, "041D");
        EXPECT_EQ(filled.FileName, file);
    }
}

// With data but no table for the language, every query fails and every field is emptied.
TEST(ReadVersionInfo, LangLeftAtUsEnglishFindsNothing) {
    TAppInfo info;
    info.FileName = AppExeName;
    fillAllValues(info, "kvar");
    info.ReadVersionInfo();
    EXPECT_EQ(info.Lang, "0409");
    expectAllValues(info, "");

    // The same file read for Swedish, to show the data was there.
    EXPECT_EQ(readSwedish(AppExeName).ProductName, "Vozedu");
}

// A key that the table lacks gives empty text, not the value of the key queried before it.
TEST(ReadVersionInfo, MissingKeyYieldsEmptyText) {
    ScratchDir scratch;
    const TAppInfo whole = readSwedish(AppExeName);
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string TAppInfo::*> emptied;
    } cases[] = {
        {"CompanyName", "CompanyNamX", {&TAppInfo::CompanyName}},
        {"FileVersion", "FileVersioX", {&TAppInfo::FileVersion}},
        {"Comments", "CommentX", {&TAppInfo::Comments}},
        {"ProductName", "ProductNamX", {&TAppInfo::ProductName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const TAppInfo info = readSwedish(copyWithRenamed(scratch.path(), c.from, c.to).string());
        for (const VersionKey& k : kVersionKeys) {
            const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), k.member) !=
                                 c.emptied.end();
            EXPECT_EQ(info.*k.member, emptied ? "" : whole.*k.member) << k.key;
        }
    }
    // The string table itself under another name: nothing is found for Swedish.
    expectAllValues(
        readSwedish(copyWithRenamed(scratch.path(), "041D04E4", "041D04E5").string()), "");
}

#ifdef VOZEDU_REPORT_EXE
TEST(ReadVersionInfo, ReportExecutableCarriesTheSameData) {
    const TAppInfo info = readSwedish(VOZEDU_REPORT_EXE);
    EXPECT_EQ(info.ProductName, "Vozedu");
    EXPECT_EQ(info.FileVersion, "1.0.2.0");
    EXPECT_EQ(info.FileDescription, kDescription);
}
#endif

// ---- the version data layer ----

TEST(VersionData, LooksValuesUpByKeyPath) {
    std::vector<unsigned char> block = versionBlockOf(AppExeName);
    ASSERT_FALSE(block.empty());
    const auto size = static_cast<std::uint32_t>(block.size());
    for (const auto& [key, member, text] : kVersionKeys) {
        SCOPED_TRACE(key);
        const char* value = nullptr;
        std::uint32_t length = 99;
        ASSERT_TRUE(VersionQueryValue(block.data(), size,
                                      std::string("StringFileInfo\\041D04E4\\") + key, &value,
                                      &length));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, text);
        EXPECT_EQ(length, text.size() + 1);
    }

    struct Case {
        const char* path;
        const char* found; // null: not found
    } cases[] = {
        {"\\StringFileInfo\\041D04E4\\ProductName", "Vozedu"},
        {"stringfileinfo\\041d04e4\\PRODUCTNAME", "Vozedu"},
        {"StringFileInfo\\041D04E4\\LegalTradeMarks", ""},
        {"StringFileInfo\\041D04E4\\Product", nullptr},
        {"StringFileInfo\\041D04E4\\ProductNameX", nullptr},
        {"StringFileInfo\\040904E4\\ProductName", nullptr},
        {"StringFileInfo\\041D04E4\\ProductName\\More", nullptr},
        {"VarFileInfo\\ProductName", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* value = "stale";
        std::uint32_t length = 99;
        const bool found = VersionQueryValue(block.data(), size, c.path, &value, &length);
        EXPECT_EQ(found, c.found != nullptr);
        if (c.found != nullptr) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.found);
        } else {
            EXPECT_EQ(value, nullptr);
            EXPECT_EQ(length, 0u);
        }
    }
}

std::uint32_t le32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(p[i]);
    }
    return v;
}

TEST(VersionData, CarriesFixedPartAndTranslation) {
    std::vector<unsigned char> block = versionBlockOf(AppExeName);
    const auto size = static_cast<std::uint32_t>(block.size());
    const char* value = nullptr;
    std::uint32_t length = 0;

    ASSERT_TRUE(VersionQueryValue(block.data(), size, "\\", &value, &length));
    ASSERT_EQ(length, 52u);
    const std::array<std::uint32_t, 13> fixed = {
        0xFEEF04BD, 0x00010000,        // signature, structure version
        0x00010000, 0x00020000,        // file version 1.0.2.0
        0x00010000, 0x00020000,        // product version 1.0.2.0
        0x3F,       0,                 // flag mask, flags
        4,          1,          0,     // 32-bit Windows, application, no subtype
        0,          0,                 // no date
    };
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(le32(value + 4 * i), fixed[i]) << "word " << i;
    }

    ASSERT_TRUE(VersionQueryValue(block.data(), size, "\\VarFileInfo\\Translation", &value,
                                  &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::vector<unsigned char>(value, value + 4),
              (std::vector<unsigned char>{0x1D, 0x04, 0xE4, 0x04}));
}

// Every value found must lie wholly inside the block, whatever state the block is in.
void expectInside(const std::vector<unsigned char>& block, const char* value,
                  std::uint32_t length) {
    const auto* begin = reinterpret_cast<const char*>(block.data());
    ASSERT_GE(value, begin);
    ASSERT_LE(length, block.size() - static_cast<std::size_t>(value - begin));
}

// Every path the block answers: the fixed part, the translation and the ten texts.
const std::vector<std::string> kAllPaths = [] {
    std::vector<std::string> paths = {"\\", "\\VarFileInfo\\Translation"};
    for (const VersionKey& k : kVersionKeys) {
        paths.push_back(std::string("StringFileInfo\\041D04E4\\") + k.key);
    }
    return paths;
}();

// A block copied only in part finds what it holds whole, with the values of the whole block,
// and never reads beyond its end.
TEST(VersionData, PartialCopyFindsOnlyWhatItHolds) {
    std::vector<unsigned char> whole = versionBlockOf(AppExeName);
    ASSERT_FALSE(whole.empty());
    std::vector<std::string> full;
    for (const std::string& path : kAllPaths) {
        const char* value = nullptr;
        std::uint32_t length = 0;
        ASSERT_TRUE(VersionQueryValue(whole.data(), static_cast<std::uint32_t>(whole.size()), path,
                                      &value, &length));
        full.emplace_back(value, length);
    }

    std::vector<bool> foundBefore(std::size(kAllPaths), false);
    for (std::size_t size = 1; size <= whole.size(); ++size) {
        std::vector<unsigned char> part(size);
        ASSERT_TRUE(VersionInfoData(AppExeName, static_cast<std::uint32_t>(size), part.data()));
        ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
        for (std::size_t i = 0; i < std::size(kAllPaths); ++i) {
            const char* value = nullptr;
            std::uint32_t length = 0;
            const bool found = VersionQueryValue(part.data(), static_cast<std::uint32_t>(size),
                                                 kAllPaths[i], &value, &length);
            if (found) {
                expectInside(part, value, length);
                EXPECT_EQ(std::string(value, length), full[i]) << kAllPaths[i] << " at " << size;
            }
            // Once found, a longer copy finds it too.
            EXPECT_TRUE(found || !foundBefore[i]) << kAllPaths[i] << " at " << size;
            foundBefore[i] = found;
        }
    }
    EXPECT_TRUE(std::all_of(foundBefore.begin(), foundBefore.end(), [](bool f) { return f; }));
}

// Any single damaged byte leaves the look-up inside the block (the sanitizer build watches the
// reads), and text found still ends within it.
TEST(VersionData, DamagedBlockIsNeverReadOutside) {
    const std::vector<unsigned char> whole = versionBlockOf(AppExeName);
    ASSERT_FALSE(whole.empty());
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (unsigned char damage : {0x00, 0x03, 0xFF}) {
            std::vector<unsigned char> block = whole;
            block[at] = damage;
            for (const std::string& path : kAllPaths) {
                const char* value = nullptr;
                std::uint32_t length = 0;
                if (VersionQueryValue(block.data(), static_cast<std::uint32_t>(block.size()), path,
                                      &value, &length)) {
                    expectInside(block, value, length);
                    if (path.rfind("String", 0) == 0) {
                        ASSERT_GE(length, 1u);
                        EXPECT_EQ(value[length - 1], '\0') << path << " damaged at " << at;
                    }
                }
            }
        }
    }
}

// Found by the fuzzer: a block whose ProductName is typed as binary data of one byte, "V", with
// no zero after it. The text taken from it is that byte, not whatever follows in the block.
TEST(VersionData, KeyHeldAsBinaryGivesTextNoLongerThanItsValue) {
    std::ifstream in(VOZEDU_BINARY_KEY_BLOCK, std::ios::binary);
    std::vector<unsigned char> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(block.empty());
    const char* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(VersionQueryValue(block.data(), static_cast<std::uint32_t>(block.size()),
                                  "StringFileInfo\\041D04E4\\ProductName", &value, &length));
    ASSERT_EQ(length, 1u);
    EXPECT_NE(value[0], '\0');
    EXPECT_EQ(VersionValueText(value, length), "V");

    const struct {
        const char* value;
        std::uint32_t length;
        const char* text;
    } cases[] = {{nullptr, 0, ""}, {"Vozedu", 7, "Vozedu"}, {"Voz\0du", 7, "Voz"}, {"Vozedu", 3, "Voz"}};
    for (const auto& c : cases) EXPECT_EQ(VersionValueText(c.value, c.length), c.text) << c.length;
}

TEST(VersionData, ZeroFilledBlockFindsNothing) {
    std::vector<unsigned char> block(VersionInfoSize(AppExeName), 0);
    ASSERT_FALSE(block.empty());
    for (const std::string& path : kAllPaths) {
        const char* value = "stale";
        std::uint32_t length = 99;
        EXPECT_FALSE(VersionQueryValue(block.data(), static_cast<std::uint32_t>(block.size()),
                                       path, &value, &length))
            << path;
        EXPECT_EQ(value, nullptr);
    }
}

} // namespace
