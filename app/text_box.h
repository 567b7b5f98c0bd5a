#pragma once
// The line list of a multi-line text box: the lines as the box displays them; lines appended to a
// box that it lays out only when it shows them; and a box that shows a line too long to lay out
// on one line of its own.

#include <QObject>
#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/line_source.h"

class QEvent;
class QMimeData;
class QString;
class QTextBlock;

namespace vozedu::app {

// Most characters a text box takes from a file: a file of three million points, and low enough
// that the box still scrolls and edits at a usable speed when it is full.
inline constexpr std::size_t TextBoxCapacity = std::size_t{1} << 26;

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

// A text box that shows a line of more than LongLine characters on one line of the box, its start
// up to the edge and an ellipsis there, instead of wrapping it. Laying such a line out takes time
// and memory in proportion to all of it (a drawing line of a million points is 60 MB, which takes
// seconds and gigabytes) before the box can show any of it, and a line that long is copied, not
// read. Its text stays as it is; a click on it selects it whole. Copy, cut, drag and the X11
// selection carry plain text only.
class TextBox : public QPlainTextEdit {
public:
    // Longer than a drawing line of about two thousand points.
    static constexpr int LongLine = 1 << 16;

    explicit TextBox(QWidget* parent = nullptr);

    // A box in the place of stored, with its settings and text; stored is deleted. Its place in
    // the tab order is the caller's to give.
    static TextBox* Replacing(QPlainTextEdit* stored);

    // Whether block is one such line.
    static bool IsLong(const QTextBlock& block);

    // Runs what the box does for the toolkit where an error may arise (the clipboard's copy of a
    // selection); by default directly. The window runs it as one of its handlers, so that running
    // out of memory there is shown in its error box instead of ending the program.
    std::function<void(const std::function<void()>&)> RunHandler;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The long line under a point of the viewport, or an invalid block.
    QTextBlock LongLineAt(QPoint at);
    // After the box has laid its text out anew, which counts hidden lines as none.
    void KeepLongLinesCounted();
    // The scroll bar's range with the long lines' rows counted.
    void KeepRange();
};

// Raises std::bad_alloc unless bytes more can be had. Before the toolkit is handed a text of many
// megabytes: its text classes are built without exceptions and cannot report that they ran out.
void EnsureRoom(std::size_t bytes);

// The text of a box from UTF-8 text with "\n" line breaks: most breaks between two non-empty
// lines become line separators (U+2028), so that the box's document holds a block per many lines
// instead of one per line; a file of a million lines then loads in a fraction of the time. The
// box shows, counts and hands out the same lines, and its plain text is the same.
QString BoxText(std::string_view utf8);

// Replaces the text of box by the text of the file name (LoadTextFile, at most TextBoxCapacity
// characters, as BoxText). On an error the box keeps its previous text.
void LoadTextBox(QPlainTextEdit& box, const std::string& name);

// text cut to its first TextBoxLineLength characters (code points), as UTF-8.
std::string CutLine(const QString& text);

} // namespace vozedu::app
