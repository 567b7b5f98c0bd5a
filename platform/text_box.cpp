#include "platform/text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "platform/text_files.h"

namespace vozedu::platform {

std::string CutLine(const QString& text) {
    // Count code points, not UTF-16 units, so that a cut never splits a surrogate pair.
    qsizetype end = 0;
    for (int32_t n = 0; end < text.size() && n < TextBoxLineLength; ++n) {
        end += (text[end].isHighSurrogate() && end + 1 < text.size() &&
                text[end + 1].isLowSurrogate())
                   ? 2
                   : 1;
    }
    return QStringView(text).left(end).toUtf8().toStdString();
}

namespace {

// Whether a block's text certainly fits on one line of the box, so that laying it out (the
// costly part of the line list, and of a box full of points most of all) is not needed to know
// that it is one displayed line. Only printable ASCII is judged, by the widest advance its
// characters have alone, with room to spare for kerning; anything else is laid out.
class OneLineTest {
public:
    // The width the box's layout gives a line is read off its first block, laid out for it.
    explicit OneLineTest(const QTextDocument& doc) {
        const QTextBlock first = doc.begin();
        doc.documentLayout()->blockBoundingRect(first);
        if (first.layout() == nullptr || first.layout()->lineCount() == 0) return;
        available_ = first.layout()->lineAt(0).width();
        const QFontMetricsF fm(doc.defaultFont());
        for (char c = ' '; c <= '~'; ++c) widest_ = std::max(widest_, fm.horizontalAdvance(QLatin1Char(c)));
    }

    bool Fits(const QString& text) const {
        if (widest_ <= 0) return false;
        // The widest character at every place, and one more for any kerning: far from the edge.
        if ((static_cast<qreal>(text.size()) + 1) * widest_ * 1.1 >= available_) return false;
        for (const QChar c : text) {
            if (c.unicode() < u' ' || c.unicode() > u'~') return false;
        }
        return true;
    }

private:
    qreal widest_ = 0;
    qreal available_ = 0;
};

} // namespace

TextBoxLines::TextBoxLines(const QPlainTextEdit& box) {
    const QTextDocument* doc = box.document();
    // The box lays blocks out only as they come into view. Asking for a block's bounding rect
    // makes the box's own layout lay it out at the box's width, so the lines are exactly those
    // the box shows, wrapped where it wraps them.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const OneLineTest oneLine(*doc);
    lines_.reserve(static_cast<std::size_t>(doc->blockCount()));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (oneLine.Fits(text)) {
            lines_.push_back(text.toStdString());
            continue;
        }
        layout->blockBoundingRect(block);
        const QTextLayout* tl = block.layout();
        const int n = tl->lineCount();
        if (n == 0) {
            lines_.push_back(CutLine(text));
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const QTextLine line = tl->lineAt(j);
            QString part = text.mid(line.textStart(), line.textLength());
            // A line separator (U+2028, from pasted text) breaks the line but is no character of it.
            if (part.endsWith(QChar::LineSeparator)) part.chop(1);
            lines_.push_back(CutLine(part));
        }
    }
    // The box's text never ends without a last line; when that line is empty it is the place
    // where the caret goes after a final line break, and it does not count.
    if (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
}

TextBoxAppender::TextBoxAppender(QPlainTextEdit& box) : QObject(&box), box_(box) {
    box.viewport()->installEventFilter(this);
}

TextBoxAppender::Batch::Batch(TextBoxAppender& appender)
    : appender_(appender),
      wasHeld_(appender.box_.document()->documentLayout()->blockSignals(true)) {}

TextBoxAppender::Batch::~Batch() {
    QPlainTextEdit& box = appender_.box_;
    box.document()->documentLayout()->blockSignals(wasHeld_);
    if (wasHeld_) return;
    appender_.endAtPaint_ = true;
    box.viewport()->update();
}

bool TextBoxAppender::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == box_.viewport() && endAtPaint_) {
        endAtPaint_ = false;
        // Told now what the layout kept back, the box sizes its scroll bar, laying out the
        // blocks at its end, which are those this paint shows; a scroll inside a paint is
        // painted again in full.
        QAbstractTextDocumentLayout* layout = box_.document()->documentLayout();
        emit layout->documentSizeChanged(layout->documentSize());
        QScrollBar* bar = box_.verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    return false;
}

void LoadTextBox(QPlainTextEdit& box, const std::string& name) {
    const QString text = QString::fromStdString(LoadTextFile(name, TextBoxCapacity));
    if (text != box.toPlainText()) box.setPlainText(text);
}

int64_t TextBoxLines::Count() const { return static_cast<int64_t>(lines_.size()); }

std::string_view TextBoxLines::Line(int64_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(i)];
}

} // namespace vozedu::platform
