#pragma once
// Version data that an executable carries, and the path of the running executable.
//
// On Windows this is the VERSIONINFO resource read through the system's version library; on
// Linux it is the block that vozedu_embed_version() puts into the ELF section named below
// (layout documented in platform/version_embed.cpp). Either way the three operations behave
// like the system's version calls: a size, a copy into a caller's block, and a look-up by key
// path on that block. All text going in and coming out is UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Name of the ELF section that carries the version block (a literal, for the section attribute).
#define VOZEDU_VERSION_SECTION ".vozedu_version"

namespace vozedu::platform {

// Full path of the running executable as the system reports it. Kept whole however long it is;
// empty if the system cannot tell.
std::string ExecutablePath();

// Bytes needed for the version data of the file; 0 when the file has none or cannot be read
// (missing, a directory, not an executable, no version data in it).
std::uint32_t VersionInfoSize(const std::string& fileName);

// Copies the version data of the file into block, a buffer of length bytes, of the size that
// VersionInfoSize gave. With a smaller length only that much is taken, and look-ups find what
// lies wholly within it. Returns false when nothing could be copied; the block is then
// untouched.
bool VersionInfoData(const std::string& fileName, std::uint32_t length, void* block);

// Looks one entry up in a block of blockLength bytes that VersionInfoData filled. The path's
// parts are separated by backslashes, a leading backslash is optional, and keys compare
// without regard to ASCII case:
//   "StringFileInfo\041D04E4\ProductName"  a text value
//   "VarFileInfo\Translation"              the language and code page pairs
//   "\"                                     the fixed part
// On success *value points at the value inside the block and *length is its length: for text
// (anything under StringFileInfo) the bytes of UTF-8 with the zero byte that always ends it,
// for binary data its bytes. The look-up may use spare room of the block for the text (the
// size query counts that room in), so the block must stay writable. On failure *value is null,
// *length is 0, and the result is false.
bool VersionQueryValue(void* block, std::uint32_t blockLength, const std::string& path,
                       const char** value, std::uint32_t* length);

// The text of a value that a look-up found: up to its zero byte and never past its length,
// since a damaged file may hold a key's value as binary data without the zero. Nothing found
// (a null value) is empty text.
std::string VersionValueText(const char* value, std::uint32_t length);

// The text values of keys in the string table (as "041D04E4") of the file's version data, in
// the order of keys; a key that the table lacks gives empty text. Empty when the file has no
// version data at all.
std::vector<std::string> VersionStrings(const std::string& fileName, std::string_view table,
                                        std::span<const std::string_view> keys);

} // namespace vozedu::platform
