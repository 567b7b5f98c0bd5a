#pragma once
// The library's texts are UTF-8; the window's are QStrings.

#include <QString>

#include <string_view>

namespace vozedu::app {

inline QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace vozedu::app
