#pragma once
// Trimming as the reader and the writer both do it.

#include <string_view>

namespace vozedu {

// Removes every character of code 32 or less from both ends; codes of 127 and above stay.
inline std::string_view Trim(std::string_view text) {
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace vozedu
