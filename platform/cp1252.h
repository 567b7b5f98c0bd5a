#pragma once
// Windows-1252, the code page of Swedish Windows: the texts its programs wrote, and the one an
// R12 drawing holds its texts in. 0x00..0x7F are ASCII and 0xA0..0xFF Latin-1; only 0x80..0x9F
// differ from Unicode. The five codes the code page leaves undefined map to the C1 control of
// the same value, as the system's own conversion does.

#include <algorithm>
#include <iterator>
#include <optional>

namespace vozedu::platform {

inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character of a byte of Windows-1252 text.
constexpr char32_t FromCp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

// The byte of a character in Windows-1252; none for a character the code page lacks.
constexpr std::optional<unsigned char> ToCp1252(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
    const auto high = std::find(std::begin(kCp1252High), std::end(kCp1252High), code);
    if (high == std::end(kCp1252High)) return std::nullopt;
    return static_cast<unsigned char>(0x80 + (high - std::begin(kCp1252High)));
}

} // namespace vozedu::platform
