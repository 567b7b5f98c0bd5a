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

} // namespace vozedu
