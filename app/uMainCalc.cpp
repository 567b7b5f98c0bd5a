#include "app/uMainCalc.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>

#include <cmath>

#include "app/Application.h"
#include "app/FigureWindow.h"
#include "app/uLib.h"
#include "platform/command_line.h"
#include "app/text_box.h"
#include "platform/text_files.h"
#include "ui_TFcirc.h"

TFcirc* Fcirc = nullptr;

namespace {

// The stored layout is in pixels for a font 13 pixels high.
constexpr int kStoredTextHeight = 13;

} // namespace

TFcirc::TFcirc(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFcirc>()) {
    ui_->setupUi(this);
    // The output box shows a report's drawing line of many thousand points without laying it
    // out; an error in what it does for the clipboard is shown as any handler's.
    auto* output = vozedu::app::TextBox::Replacing(ui_->Mut);
    output->RunHandler = [this](const std::function<void()>& handler) {
        TApplication::Dispatch(this, handler);
    };
    ui_->Mut = output;
    setTabOrder(ui_->Min, ui_->Mut);
    setTabOrder(ui_->Mut, ui_->Bok);
    Min = ui_->Min;
    Lin = ui_->Lin;
    Mut = ui_->Mut;
    Lut = ui_->Lut;
    Bok = ui_->Bok;
    Lcomment = ui_->Lcomment;
    Label1 = ui_->Label1;

    // Caption bar with system menu and close button only: the window keeps its size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The layout names the family; the hint makes any system without it fall back to its own
    // sans-serif rather than to whatever font comes first.
    QFont f = font();
    f.setStyleHint(QFont::SansSerif);
    setFont(f);

    // Long words wrap at the edge too, as in a plain edit control.
    Min->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Mut->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    ScaleLayout();
    Min->setFocus();
    mutAppender_ = new vozedu::app::TextBoxAppender(*Mut);

    connect(Bok, &QPushButton::clicked, this,
            [this] { TApplication::Dispatch(this, [this] { BokClick(Bok); }); });

    // After Bok's own connection, so that the figure takes the result of the run that Calculate made.
    Figure = new FigureWindow(*this);
    const QKeySequence showFigure(Qt::CTRL | Qt::Key_G);
    connect(new QShortcut(showFigure, this), &QShortcut::activated, Figure, &FigureWindow::ShowBeside);
    for (QPlainTextEdit* box : {Min, Mut}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box, showFigure](QPoint at) {
            QMenu* menu = box->createStandardContextMenu(at);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addSeparator();
            // Our item, not the stored layout's: in the figure window's language.
            menu->addAction(tr("Visa figur"), showFigure, Figure, &FigureWindow::ShowBeside);
            menu->popup(box->viewport()->mapToGlobal(at));
        });
    }
}

TFcirc::~TFcirc() = default;

void TFcirc::ScaleLayout() {
    // Positions and sizes are stored for a font 13 pixels high; with another font every edge
    // and the client size scale by the measured height over 13, so that no text is clipped.
    const int height = fontMetrics().height();
    const auto scale = [height](int v) {
        return static_cast<int>(std::lround(static_cast<double>(v) * height / kStoredTextHeight));
    };
    for (QWidget* control : std::initializer_list<QWidget*>{Lin, Lut, Lcomment, Label1, Min, Mut,
                                                            Bok}) {
        const QRect r = control->geometry();
        const int left = scale(r.left());
        const int top = scale(r.top());
        control->setGeometry(left, top, scale(r.left() + r.width()) - left,
                             scale(r.top() + r.height()) - top);
    }
    // Labels size themselves to their text.
    for (QLabel* label : {Lin, Lut, Lcomment, Label1}) label->adjustSize();
    setFixedSize(scale(width()), scale(this->height()));
}

void TFcirc::DoCreate() {
    TApplication::Dispatch(this, [this] { FormCreate(this); });
}

void TFcirc::FormCreate(QObject* /*Sender*/) {
    setWindowTitle(QString::fromStdString(AppInfo->ProductName + " v" + AppInfo->FileVersion));
    if (vozedu::platform::ParamCount() >= 1) {
        const std::string name = vozedu::platform::ParamStr(1);
        if (vozedu::platform::FileExists(name)) vozedu::app::LoadTextBox(*Min, name);
    }
}

void TFcirc::BokClick(QObject* /*Sender*/) {
    // Nothing changes Min while the handler runs, so its lines are taken once.
    const vozedu::app::TextBoxLines lines(*Min);
    // Also when the run ends in an error: the lines before it are shown with the error box.
    const vozedu::app::TextBoxAppender::Batch report(*mutAppender_);
    Run(lines, [this](const std::string& text) { AddLine(text); });
}

void TFcirc::AddLine(const std::string& Text) {
    // A selection the user had made is gone and the caret goes to the end, before the text is
    // inserted: moving the box's own cursor makes the box lay out the lines round it, and the
    // new line may be the drawing line of a million points.
    if (QTextCursor caret = Mut->textCursor(); caret.hasSelection() || !caret.atEnd()) {
        caret.movePosition(QTextCursor::End);
        Mut->setTextCursor(caret);
    }
    QTextCursor cursor(Mut->document());
    cursor.movePosition(QTextCursor::End);
    // Mut's last line is empty exactly when it is empty or ends with a line break; then the new
    // line goes there, with its own break. Otherwise (typed text without a final break) the new
    // line starts below it. How the lines above wrap plays no part. The caret at the end moves
    // along with the text inserted there. The line goes in with its break in one insertion: text
    // added to a line that stays one line is laid out at once.
    // A line of many megabytes (the drawing line) is handed to the box only when there is room
    // for its copies there; the box could not report running out.
    if (Text.size() > vozedu::app::TextBox::LongLine) {
        vozedu::app::EnsureRoom(Text.size() * 8);
    }
    QString line = QString::fromStdString(Text);
    if (cursor.block().text().isEmpty()) {
        line += QLatin1Char('\n');
        cursor.insertText(line);
    } else {
        cursor.insertText(QLatin1Char('\n') + line);
    }
    // In view by the scroll bar. Within a batch (a report) the bar has not been told of the new
    // lines yet and the batch's end puts the view there instead, when the box is painted.
    Mut->verticalScrollBar()->setValue(Mut->verticalScrollBar()->maximum());
}
