#include "app/text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <new>

#include "platform/text_files.h"

namespace vozedu::app {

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

    bool Fits(QStringView text) const {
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
        // A line separator always ends a displayed line, so a block of lines joined by them (a
        // loaded file) is its lines, each displayed as one when it fits.
        const qsizetype before = static_cast<qsizetype>(lines_.size());
        // Whether a separator at the very end adds an empty line is the layout's to say.
        bool fits = !text.endsWith(QChar::LineSeparator);
        for (qsizetype from = 0; fits;) {
            qsizetype to = text.indexOf(QChar::LineSeparator, from);
            if (to < 0) to = text.size();
            const QStringView part = QStringView(text).mid(from, to - from);
            fits = oneLine.Fits(part);
            // Printable ASCII, one byte a character.
            if (fits) {
                std::string& line = lines_.emplace_back(static_cast<std::size_t>(part.size()), '\0');
                std::transform(part.begin(), part.end(), line.begin(),
                               [](QChar c) { return static_cast<char>(c.unicode()); });
            }
            if (to == text.size()) break;
            from = to + 1;
        }
        if (fits) continue;
        lines_.resize(static_cast<std::size_t>(before));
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

void EnsureRoom(std::size_t bytes) {
    // Asked for and given back at once, untouched: under a limit on the address space (or with
    // overcommit off) the request fails here, where it can be reported. The pointer goes through
    // a volatile so that the pair is not optimised away.
    static void* volatile probe;
    probe = std::malloc(bytes);
    if (probe == nullptr) throw std::bad_alloc();
    std::free(probe);
    probe = nullptr;
}

namespace {

// A block holds at most this many lines joined by separators, and breaks again once it has this
// many characters: each stays quick to lay out when it comes into view or is edited.
constexpr int kLinesPerBlock = 64;
constexpr qsizetype kCharactersPerBlock = 8192;

} // namespace

QString BoxText(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Only a break with a non-empty line on either side is joined, so that no block starts or
    // ends with a separator and no two meet: there, how many lines the box shows would depend on
    // the layout, while a separator between two lines always ends one line and starts the next.
    QChar* c = text.data();
    const qsizetype n = text.size();
    qsizetype blockStart = 0;
    int joined = 0;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (c[i] != u'\n') continue;
        if (c[i - 1] == u'\n' || c[i + 1] == u'\n' || ++joined == kLinesPerBlock ||
            i - blockStart > kCharactersPerBlock) {
            joined = 0;
            blockStart = i + 1;
            continue;
        }
        c[i] = QChar::LineSeparator;
    }
    return text;
}

void LoadTextBox(QPlainTextEdit& box, const std::string& name) {
    const std::string utf8 = platform::LoadTextFile(name, TextBoxCapacity);
    // The text, its copy in the box and the box's blocks.
    EnsureRoom(utf8.size() * 8);
    const QString text = BoxText(utf8);
    // The same text, as the box gives its own: separators as line breaks. Texts of different
    // lengths differ without a look at them.
    const QTextDocument* doc = box.document();
    if (doc->characterCount() - 1 != text.size() ||
        QString(text).replace(QChar::LineSeparator, u'\n') != box.toPlainText()) {
        box.setPlainText(text);
    }
}

namespace {

// The document layout of a TextBox. A long line is a hidden block, which the plain text layout
// neither lays out nor paints nor counts among the lines it scrolls to; here it keeps one line of
// the box, a line's height and no width (the box scrolls to a place in a block only when it has
// width, and there is none inside this one to scroll to). The box paints it.
class LongLineLayout final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        if (!TextBox::IsLong(block)) return QPlainTextDocumentLayout::blockBoundingRect(block);
        return QRectF(0, 0, 0, LineHeight());
    }

    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        QTextDocument* doc = document();
        // The blocks the change touched, reckoned as the plain text layout reckons them.
        const QTextBlock first = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
        bool anyLong = false;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            const bool isLong = TextBox::IsLong(block);
            if (block.isVisible() == isLong) block.setVisible(!isLong);
            anyLong = anyLong || isLong;
            if (block == last) break;
        }
        if (first == last && anyLong && doc->blockCount() == blockCount_) {
            // Typed into a long line, or a line that has just become one: nothing to lay out,
            // only to paint again.
            QTextBlock block = first;
            if (block.lineCount() != 1) {
                block.clearLayout();
                block.setLineCount(1);
                emit documentSizeChanged(documentSize());
            }
            emit update();
            return;
        }
        blockCount_ = doc->blockCount();
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        if (!anyLong) return;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (TextBox::IsLong(block)) block.setLineCount(1);
            if (block == last) break;
        }
        emit documentSizeChanged(documentSize());
    }

    // The height the plain text layout gives a line of the document's font.
    qreal LineHeight() const {
        const QFont font = document()->defaultFont();
        if (font != lineFont_) {
            QTextLayout one(QStringLiteral("0"), font, paintDevice());
            one.beginLayout();
            QTextLine line = one.createLine();
            line.setLeadingIncluded(true);
            one.endLayout();
            lineHeight_ = line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0);
            lineFont_ = font;
        }
        return lineHeight_;
    }

private:
    int blockCount_ = 1;
    mutable QFont lineFont_;
    mutable qreal lineHeight_ = 0;
};

// Characters of a long line taken to fill the box's width: far more than fit.
constexpr int kLongLineShown = 1024;

} // namespace

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent), RunHandler([](const std::function<void()>& handler) { handler(); }) {
    auto* doc = new QTextDocument(this);
    auto* layout = new LongLineLayout(doc);
    layout->setPaintDevice(viewport());
    doc->setDocumentLayout(layout);
    doc->setDefaultFont(font());
    setDocument(doc);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { KeepRange(); });
}

void TextBox::KeepRange() {
    // The plain text edit reckons how many lines fit below the last top line from the blocks it
    // shows itself, so a long line's row is missing there, and a text that fits could still be
    // scrolled. Every row is one line high, so with long lines in the text the lines that fit
    // are the box's height over a line's.
    const QTextDocument* doc = document();
    bool anyLong = false;
    for (QTextBlock block = doc->begin(); block.isValid() && !anyLong; block = block.next()) {
        anyLong = IsLong(block);
    }
    if (!anyLong) return;
    const qreal line = static_cast<const LongLineLayout*>(doc->documentLayout())->LineHeight();
    const qreal room = viewport()->height() - doc->documentMargin() - 1;
    const int fit = std::max(1, static_cast<int>(room / line));
    const int maximum = std::max(0, doc->lineCount() - fit);
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() != maximum) bar->setRange(0, maximum);
    bar->setPageStep(fit);
}

TextBox* TextBox::Replacing(QPlainTextEdit* stored) {
    auto* box = new TextBox(stored->parentWidget());
    box->setObjectName(stored->objectName());
    box->setGeometry(stored->geometry());
    box->setVerticalScrollBarPolicy(stored->verticalScrollBarPolicy());
    box->setHorizontalScrollBarPolicy(stored->horizontalScrollBarPolicy());
    box->setTabChangesFocus(stored->tabChangesFocus());
    box->setLineWrapMode(stored->lineWrapMode());
    box->setWordWrapMode(stored->wordWrapMode());
    box->setReadOnly(stored->isReadOnly());
    box->setPlainText(stored->toPlainText());
    box->stackUnder(stored);
    delete stored;
    return box;
}

bool TextBox::IsLong(const QTextBlock& block) {
    return block.isValid() && block.length() - 1 > LongLine;
}

void TextBox::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    // The long lines in view, where the box has left their room empty.
    const QRect view = viewport()->rect();
    const QTextCursor caret = textCursor();
    const qreal margin = document()->documentMargin();
    QPainter painter(viewport());
    painter.setFont(document()->defaultFont());
    const QFontMetricsF fm(document()->defaultFont());
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        offset.ry() += r.height();
        if (r.top() > view.bottom()) break;
        const QRectF line(margin, r.top(), view.width() - 2 * margin, r.height());
        if (!IsLong(block) || !line.intersects(event->rect())) continue;

        const int start = block.position();
        const int end = start + block.length() - 1;
        const bool selected = caret.hasSelection() && caret.selectionStart() < end &&
                              caret.selectionEnd() > start;
        if (selected) painter.fillRect(line, palette().brush(QPalette::Highlight));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Its start, read character by character: a text cursor placed in the line would have
        // the line analysed whole for where its caret goes.
        QString head;
        for (int at = start; at < std::min(end, start + kLongLineShown); ++at) {
            head += document()->characterAt(at);
        }
        const QString shown = fm.elidedText(head, Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        if (hasFocus() && !caret.hasSelection() && caret.position() >= start &&
            caret.position() <= end) {
            const qreal x = caret.position() == end ? margin + fm.horizontalAdvance(shown) : margin;
            painter.fillRect(QRectF(x, r.top(), cursorWidth(), r.height()),
                             palette().color(QPalette::Text));
        }
    }
}

QTextBlock TextBox::LongLineAt(QPoint at) {
    const QTextBlock block = cursorForPosition(at).block();
    if (!IsLong(block)) return {};
    // The position under a point below the text is in the last block too.
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return at.y() >= r.top() && at.y() < r.bottom() ? block : QTextBlock();
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    // A click on a long line selects it whole, ready to be copied; where a click inside it
    // falls is not worked out, as that would lay it out.
    const QTextBlock block = LongLineAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !block.isValid() ||
        (event->modifiers() & Qt::ShiftModifier)) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    QTextCursor line(document());
    line.setPosition(block.position());
    line.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    setTextCursor(line);
    event->accept();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (LongLineAt(event->position().toPoint()).isValid()) {
        mousePressEvent(event);
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // Inside a long line, a step by character, word or line goes to its start or end at once,
    // and deleting to the end of a word or line deletes to the line's end; each would otherwise
    // lay the whole line out to find its character and word boundaries.
    QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    if (IsLong(block)) {
        const int start = block.position();
        const int end = start + block.length() - 1;
        const int at = caret.position();
        const auto is = [event](std::initializer_list<QKeySequence::StandardKey> keys) {
            return std::any_of(keys.begin(), keys.end(),
                               [event](QKeySequence::StandardKey k) { return event->matches(k); });
        };
        using K = QKeySequence;
        int to = -1;
        QTextCursor::MoveMode mode = QTextCursor::MoveAnchor;
        if (is({K::MoveToNextChar, K::MoveToNextWord, K::MoveToEndOfLine, K::MoveToEndOfBlock})) {
            to = end;
        } else if (is({K::MoveToPreviousChar, K::MoveToPreviousWord, K::MoveToStartOfLine,
                       K::MoveToStartOfBlock})) {
            to = start;
        } else if (is({K::SelectNextChar, K::SelectNextWord, K::SelectEndOfLine,
                       K::SelectEndOfBlock})) {
            to = end;
            mode = QTextCursor::KeepAnchor;
        } else if (is({K::SelectPreviousChar, K::SelectPreviousWord, K::SelectStartOfLine,
                       K::SelectStartOfBlock})) {
            to = start;
            mode = QTextCursor::KeepAnchor;
        } else if (!caret.hasSelection() && at < end &&
                   is({K::Delete, K::DeleteEndOfWord, K::DeleteEndOfLine})) {
            // One character: a whole pair of UTF-16 units when it is one.
            const bool pair = document()->characterAt(at).isHighSurrogate();
            caret.setPosition(event->matches(K::Delete) ? at + (pair ? 2 : 1) : end,
                              QTextCursor::KeepAnchor);
            caret.removeSelectedText();
            event->accept();
            return;
        } else if (!caret.hasSelection() && at > start && event->matches(K::DeleteStartOfWord)) {
            caret.setPosition(start, QTextCursor::KeepAnchor);
            caret.removeSelectedText();
            event->accept();
            return;
        }
        // Leaving the line by a step from its start or end needs nothing of it.
        const bool leaves = (to == start && at == start) || (to == end && at == end);
        if (to >= 0 && !leaves) {
            caret.setPosition(to, mode);
            setTextCursor(caret);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    KeepLongLinesCounted();
}

void TextBox::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) KeepLongLinesCounted();
}

void TextBox::KeepLongLinesCounted() {
    bool any = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (IsLong(block) && block.lineCount() != 1) {
            block.setLineCount(1);
            any = true;
        }
    }
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (any) emit layout->documentSizeChanged(layout->documentSize());
}

QMimeData* TextBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    RunHandler([this, data] {
        const QTextCursor selection = textCursor();
        // The selection's text, its plain copy and the clipboard's own.
        EnsureRoom(static_cast<std::size_t>(selection.selectionEnd() - selection.selectionStart()) *
                   3 * sizeof(QChar));
        QString text = selection.selectedText();
        // As the document's plain text: breaks as line breaks, no-break spaces as spaces.
        for (QChar& c : text) {
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
                c = u'\n';
            } else if (c == QChar::Nbsp) {
                c = u' ';
            }
        }
        data->setText(text);
    });
    return data;
}

int64_t TextBoxLines::Count() const { return static_cast<int64_t>(lines_.size()); }

std::string_view TextBoxLines::Line(int64_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(i)];
}

} // namespace vozedu::app
