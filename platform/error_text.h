#pragma once
// How an error that ends a handler is worded for the user, in the error box and on a terminal
// alike: the message, with a full stop added unless it already ends in one (or in a character
// that sorts before it, such as "!", ")" or a blank).

#include <string>
#include <string_view>

namespace vozedu {

inline std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

// A text from the input or the command line as a message quotes it: the control characters
// that would reach a terminal as commands (ESC and the other C0 bytes, DEL, the C1 characters
// U+0080 to U+009F) written as escapes, as coreutils quotes them: \t, \n and \r by their
// letters, the others by their code (\x1b, \u009b). Everything else, backslashes included, as
// it is.
inline std::string WithControlsEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            ((out += "\\x") += kHex[c >> 4]) += kHex[c & 15];
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            ((out += "\\u00") += kHex[next >> 4]) += kHex[next & 15];
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace vozedu
