#include "platform/text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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

TextBoxLines::TextBoxLines(const QPlainTextEdit& box) {
    const QTextDocument* doc = box.document();
    // The box lays blocks out only as they come into view. Asking for a block's bounding rect
    // makes the box's own layout lay it out at the box's width, so the lines are exactly those
    // the box shows, wrapped where it wraps them.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    lines_.reserve(static_cast<std::size_t>(doc->blockCount()));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);
        const QString text = block.text();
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

void LoadTextBox(QPlainTextEdit& box, const std::string& name) {
    const QString text = QString::fromStdString(LoadTextFile(name, TextBoxCapacity));
    if (text != box.toPlainText()) box.setPlainText(text);
}

int32_t TextBoxLines::Count() const { return static_cast<int32_t>(lines_.size()); }

std::string_view TextBoxLines::Line(int32_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(i)];
}

} // namespace vozedu::platform
