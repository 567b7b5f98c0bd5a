#pragma once
// The file named on the command line: whether it counts as an existing file, and its text as the
// input box takes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace vozedu::platform {

// True when name finds a regular file (a link to one counts): not a directory, and not a FIFO or
// a device, which would have the window wait before it opens, or read without end. "*" and "?"
// act as wildcards in the last path component (the directory part is taken literally, as the
// system's directory search takes it); the entries a pattern matches are tried in byte order of
// their names and the first decides. An empty name finds nothing. The file's date plays no part:
// a file dated before 1980, as some archives leave them, is a file like any other.
bool FileExists(const std::string& name);

// Whether name matches pattern, "*" standing for any run of characters and "?" for exactly one
// (a UTF-8 sequence counts as one character). Case-sensitive, like the file system.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The text of a file's bytes: it ends at the first zero byte; a leading UTF-8 byte-order mark is
// dropped (it would stay invisible in the box and make the first number read as 0); CR LF, lone
// CR and lone LF all become "\n"; the rest is taken as UTF-8 when it is valid UTF-8 and as
// Windows-1252 otherwise, so files from either kind of system keep their characters. The result
// is UTF-8.
std::string DecodeText(std::string_view bytes);

// text without a UTF-8 byte-order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view text);

// Number of characters (code points) of UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// Reads the file whole and decodes it as DecodeText does. Raises std::runtime_error
// "Cannot open file <name>" when it cannot be opened or read (or, except on Windows, is not a
// regular file when it is opened), and "Text exceeds memo capacity" when the text has more than
// capacity characters.
std::string LoadTextFile(const std::string& name, std::size_t capacity);

} // namespace vozedu::platform
