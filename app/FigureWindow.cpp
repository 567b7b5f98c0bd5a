#include "app/FigureWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <stdexcept>

#include "app/Application.h"
#include "app/FigurePainter.h"
#include "app/uMainCalc.h"
#include "figure/dxf_writer.h"
#include "figure/svg_writer.h"

using namespace vozedu::fit;
using namespace vozedu::figure;
using vozedu::points::PointSet;
using vozedu::points::ReadPoints;

namespace {

// Long enough to let a typist finish a number, short enough to feel immediate.
constexpr int kPauseMs = 150;
// One notch of the wheel.
constexpr double kZoomStep = 1.2;

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void WriteFile(const QString& fileName, const std::function<bool(QSaveFile&)>& write) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
        throw std::runtime_error("Cannot create file " + fileName.toStdString());
    }
}

} // namespace

FigureCanvas::FigureCanvas(QWidget* parent) : QWidget(parent), font_(FigureFont(Layout{}.fontSize)) {
    setMinimumSize(420, 320);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FigureCanvas::SetFigure(Figure figure) {
    figure_ = std::move(figure);
    update();
}

Layout FigureCanvas::CurrentLayout() const {
    return LayOut(figure_, width(), height(), FigureTextWidth(font_), view_);
}

void FigureCanvas::FitView() {
    view_.reset();
    update();
}

void FigureCanvas::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    PaintFigure(p, figure_, CurrentLayout(), font_);
}

void FigureCanvas::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QPointF at = event->position();
    view_ = ZoomedWithin(figure_, CurrentView(), at.x(), at.y(), std::pow(kZoomStep, notches), width());
    update();
    event->accept();
}

void FigureCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void FigureCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    const QPointF d = event->position() - *dragFrom_;
    view_ = CurrentView().Panned(d.x(), d.y());
    dragFrom_ = event->position();
    update();
}

void FigureCanvas::mouseReleaseEvent(QMouseEvent* /*event*/) {
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
}

void FigureCanvas::mouseDoubleClickEvent(QMouseEvent* /*event*/) { FitView(); }

FigureWindow::FigureWindow(TFcirc& main) : QWidget(&main, Qt::Window), main_(main) {
    setWindowTitle(QStringLiteral("Vozedu – figur"));
    canvas_ = new FigureCanvas(this);
    title_ = new QLabel(this);
    numbers_ = new QLabel(this);
    message_ = new QLabel(this);
    save_ = new QPushButton(QStringLiteral("Spara…"), this);
    auto* fitView = new QPushButton(QStringLiteral("Hela figuren"), this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    numbers_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    numbers_->setTextFormat(Qt::RichText);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #a01010"));

    auto* panel = new QVBoxLayout;
    panel->addWidget(title_);
    panel->addWidget(numbers_);
    panel->addWidget(message_);
    panel->addStretch(1);
    panel->addWidget(fitView);
    panel->addWidget(save_);
    auto* row = new QHBoxLayout(this);
    row->addWidget(canvas_, 1);
    row->addLayout(panel);
    resize(980, 600);

    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { Refresh(); });
    connect(main_.Min, &QPlainTextEdit::textChanged, this, [this] {
        if (isVisible()) pause_.start();
    });
    // The report of a Calculate is what the run appended to Mut between press and click.
    connect(main_.Bok, &QPushButton::pressed, this,
            [this] { reportStart_ = main_.Mut->document()->characterCount() - 1; });
    connect(main_.Bok, &QPushButton::clicked, this, [this] { TakeChordCircle(); });
    connect(fitView, &QPushButton::clicked, canvas_, &FigureCanvas::FitView);
    connect(save_, &QPushButton::clicked, this,
            [this] { TApplication::Dispatch(this, [this] { SaveClick(); }); });
}

void FigureWindow::ShowBeside() {
    if (!isVisible()) {
        // To the right of the main window when the screen has room, else to its left, else
        // as far right as it fits.
        const QRect m = main_.frameGeometry();
        QPoint at(m.right() + 8, m.top());
        if (const QScreen* s = main_.screen()) {
            const QRect avail = s->availableGeometry();
            const int frame = frameGeometry().width() - geometry().width();
            const int wide = width() + frame;
            if (at.x() + wide > avail.right() && m.left() - 8 - wide >= avail.left()) {
                at.setX(m.left() - 8 - wide);
            }
            at.setX(std::max(avail.left(), std::min(at.x(), avail.right() - wide)));
            at.setY(std::max(avail.top(), std::min(at.y(), avail.bottom() - height())));
        }
        move(at);
        show();  // the show refreshes
    } else {
        Refresh();
    }
    raise();
    activateWindow();
}

void FigureWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void FigureWindow::TakeChordCircle() {
    QTextDocument* doc = main_.Mut->document();
    const int end = doc->characterCount() - 1;
    if (reportStart_ < 0 || reportStart_ > end) return;
    QTextCursor cursor(doc);
    cursor.setPosition(reportStart_);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    reportStart_ = -1;
    std::vector<std::string> lines;
    for (const QString& line : cursor.selectedText().split(QChar::ParagraphSeparator)) {
        lines.push_back(line.toStdString());
    }
    // A run that gave no report, or ended before its radius, leaves no circle.
    chord_ = ChordCircleOfReport(lines);
    if (isVisible()) Refresh();
}

void FigureWindow::Refresh() {
    pause_.stop();
    const PointSet points = ReadPoints(main_.Min->toPlainText().toStdString());
    std::string message;
    fit_.reset();
    try {
        fit_ = vozedu::fit::Fit(points.points, FitOptions{});
    } catch (const FitError& e) {
        // No circle in these points is a state of the input, not a failure of the window.
        message = e.what();
    }
    canvas_->SetFigure(
        MakeFigure({points.points, chord_, fit_ ? &*fit_ : nullptr, message}));
    message_->setText(Utf8(message));
    ShowNumbers(points);
}

QString FigureWindow::Message() const { return message_->text(); }

void FigureWindow::ShowNumbers(const PointSet& points) {
    QString rows;
    const auto row = [&rows](const QString& name, const std::string& value) {
        rows += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>").arg(name, Utf8(value));
    };
    // Sigma and the standard errors of three points are undefined.
    const auto number = [](double v) { return std::isfinite(v) ? ShortestText(v) : std::string("–"); };
    row(QStringLiteral("punkter"), std::to_string(points.points.size()));
    if (points.skippedLines > 0) row(QStringLiteral("överhoppade rader"), std::to_string(points.skippedLines));
    if (fit_) {
        title_->setText(Utf8(MethodTitle(fit_->method)));
        row(QStringLiteral("x"), ShortestText(fit_->circle.x));
        row(QStringLiteral("y"), ShortestText(fit_->circle.y));
        row(QStringLiteral("r"), ShortestText(fit_->circle.r));
        row(QStringLiteral("σ"), number(fit_->sigma));
        if (fit_->standardErrors) {
            row(QStringLiteral("s(x)"), number(fit_->standardErrors->x));
            row(QStringLiteral("s(y)"), number(fit_->standardErrors->y));
            row(QStringLiteral("s(r)"), number(fit_->standardErrors->radius));
        }
        row(QStringLiteral("rundhet"), ShortestText(fit_->roundness));
        row(QStringLiteral("max avvikelse"), ShortestText(fit_->maxDeviation));
    } else {
        title_->setText(QStringLiteral("Ingen cirkel"));
    }
    if (chord_) {
        rows += QStringLiteral("<tr><td colspan=\"2\"><br><b>Kordametoden</b></td></tr>");
        row(QStringLiteral("x"), ShortestText(chord_->x));
        row(QStringLiteral("y"), ShortestText(chord_->y));
        row(QStringLiteral("r"), ShortestText(chord_->r));
    }
    numbers_->setText(QStringLiteral("<table cellspacing=\"2\">") + rows + QStringLiteral("</table>"));
}

void FigureWindow::SaveClick() {
    QString filter;
    QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Spara figur"), QString(),
        QStringLiteral("SVG-bild (*.svg);;PNG-bild (*.png);;DXF-ritning (*.dxf)"), &filter);
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) {
        name += filter.contains(QLatin1String("png"))   ? QStringLiteral(".png")
                : filter.contains(QLatin1String("dxf")) ? QStringLiteral(".dxf")
                                                        : QStringLiteral(".svg");
    }
    Save(name);
}

void FigureWindow::Save(const QString& fileName) const {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const Figure& figure = canvas_->CurrentFigure();
    if (suffix == QLatin1String("png")) {
        // What the canvas shows, at twice its pixels for print.
        const Layout layout = canvas_->CurrentLayout();
        QImage image(canvas_->size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        QPainter p(&image);
        PaintFigure(p, figure, layout, canvas_->Font());
        p.end();
        WriteFile(fileName, [&image](QSaveFile& f) { return image.save(&f, "PNG"); });
        return;
    }
    std::string text;
    if (suffix == QLatin1String("dxf")) {
        text = WriteDxf(figure);
    } else {
        // The SVG viewer's font is unknown: its text widths are estimated, the view is the canvas's.
        const double fontSize = Layout{}.fontSize;
        text = WriteSvg(figure, LayOut(figure, canvas_->width(), canvas_->height(),
                                       [fontSize](std::string_view t) {
                                           return EstimatedTextWidth(t, fontSize);
                                       },
                                       canvas_->CurrentView()));
    }
    WriteFile(fileName, [&text](QSaveFile& f) {
        return f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    });
}
