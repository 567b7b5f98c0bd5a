#pragma once
// The line list of a multi-line text box: the lines as the box displays them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/line_source.h"

class QPlainTextEdit;
class QString;

namespace vozedu::platform {

// Most characters a text box takes from a file. Far above any list of points anyone types, and
// low enough that the box still scrolls and edits at a usable speed when it is full.
inline constexpr std::size_t TextBoxCapacity = std::size_t{1} << 24;

// A displayed line is handed out with at most this many characters; the rest is cut off.
inline constexpr int32_t TextBoxLineLength = 4096;

// The lines of box as it displays them, taken once: with word wrap on, a text line wider than
// the box is two or more lines, each handed out as its own. The last line is not counted when it
// is empty, so an empty box has 0 lines and a text ending in a line break has as many lines as
// line breaks. The box must have been laid out at its size, which it is once it has been shown;
// nothing may change the box while the list is in use.
class TextBoxLines final : public vozedu::LineSource {
public:
    explicit TextBoxLines(const QPlainTextEdit& box);

    int32_t Count() const override;
    std::string_view Line(int32_t i) const override;

private:
    std::vector<std::string> lines_;
};

// Replaces the text of box by the text of the file name (LoadTextFile, at most TextBoxCapacity
// characters). On an error the box keeps its previous text.
void LoadTextBox(QPlainTextEdit& box, const std::string& name);

// text cut to its first TextBoxLineLength characters (code points), as UTF-8.
std::string CutLine(const QString& text);

} // namespace vozedu::platform
