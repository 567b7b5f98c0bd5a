#pragma once
// The line list of a multi-line text box: the lines as the box displays them; and lines appended
// to a box that it lays out only when it shows them.

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/line_source.h"

class QEvent;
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

    int64_t Count() const override;
    std::string_view Line(int64_t i) const override;

private:
    std::vector<std::string> lines_;
};

// Lines appended to the end of box in batches that the box lays out only when it paints them.
// Each insertion into a shown box makes it size its scroll bar at once, by laying out the blocks
// at its end until they fill its height, and one appended line may be a drawing line of a
// million points, 60 MB in one block: the box would lay all of it out before anyone sees it, and
// the paint would need that layout only afterwards. In a batch the box's document layout keeps
// to itself what it would tell the box (its new size, the blocks to repaint); the next paint of
// the box, before it draws, sizes the scroll bar and scrolls to the end, where the batch's lines
// one at a time would have left it. Owned by box, whose viewport it watches.
class TextBoxAppender final : public QObject {
public:
    explicit TextBoxAppender(QPlainTextEdit& box);

    // A batch: from construction to destruction, text added to the box is not laid out and the
    // box's scroll bar still counts the text before it; the next paint sizes the bar for all of
    // it and scrolls to the end. Batches may nest.
    class Batch {
    public:
        explicit Batch(TextBoxAppender& appender);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TextBoxAppender& appender_;
        bool wasHeld_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit& box_;
    bool endAtPaint_ = false;
};

// Replaces the text of box by the text of the file name (LoadTextFile, at most TextBoxCapacity
// characters). On an error the box keeps its previous text.
void LoadTextBox(QPlainTextEdit& box, const std::string& name);

// text cut to its first TextBoxLineLength characters (code points), as UTF-8.
std::string CutLine(const QString& text);

} // namespace vozedu::platform
