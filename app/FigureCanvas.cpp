/*
 * Draws a Figure in a widget and turns mouse input into changes of an optional view. While view_
 * is empty, each layout fits the figure. The first zoom or pan stores a view taken from the
 * current layout; SetFigure keeps it, and FitView or a double click clears it. A press records
 * where it began. Moves beyond a small slop turn it into a pan, and a release without a pan is a
 * click that emits PointClicked for the nearest point within reach. Tooltips and clicks find
 * points with the same PointAt.
 */
#include "app/FigureCanvas.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "app/FigurePainter.h"

using namespace vozedu::figure;

namespace {

// One notch of the wheel.
constexpr double kZoomStep = 1.2;
// A press that moves less than this is a click, not a drag; a click picks a point this near.
constexpr double kClickSlop = 4;
// In pixels; PointAt compares it squared.
constexpr double kPickReach = 8;

} // namespace

// The font is sized from a default Layout's fontSize.
FigureCanvas::FigureCanvas(QWidget* parent) : QWidget(parent), font_(FigureFont(Layout{}.fontSize)) {
    setMinimumSize(320, 240);
    setCursor(Qt::OpenHandCursor);
    // Qt does not clear the widget before painting, so paintEvent must cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FigureCanvas::SetFigure(Figure figure) {
    figure_ = std::move(figure);
    // A marked index past the new figure's points is dropped, so paintEvent never reads beyond
    // them.
    if (marked_ && *marked_ >= figure_.points.size()) marked_.reset();
    update();
}

Layout FigureCanvas::CurrentLayout() const {
    // Nothing is cached: each call lays out again from the size, the text width and view_.
    return LayOut(figure_, width(), height(), FigureTextWidth(font_), view_);
}

void FigureCanvas::SetNamesShown(bool shown) {
    namesShown_ = shown;
    update();
}

std::vector<Label> FigureCanvas::Names() const {
    if (!namesShown_) return {};
    // This is the same call that paintEvent makes, so it returns exactly the names drawn.
    return PlacedNames(figure_, CurrentLayout(), FigureTextWidth(font_));
}

void FigureCanvas::FitView() {
    view_.reset();
    update();
}

void FigureCanvas::SetMarked(std::optional<std::size_t> point) {
    // An out-of-range point counts as none; an unchanged mark causes no repaint.
    if (point && *point >= figure_.points.size()) point.reset();
    if (point == marked_) return;
    marked_ = point;
    update();
}

std::optional<std::size_t> FigureCanvas::PointAt(QPointF at) const {
    const View v = CurrentView();
    std::optional<std::size_t> best;
    // Only points within kPickReach pixels qualify. Points at 3 and 4 pixels give 9 and 16 against
    // 64, and the first wins. Because of <=, an exact tie goes to the later index.
    double nearest = kPickReach * kPickReach;
    for (std::size_t i = 0; i < figure_.points.size(); ++i) {
        const double dx = v.PixelX(figure_.points[i].x) - at.x(), dy = v.PixelY(figure_.points[i].y) - at.y();
        const double d = dx * dx + dy * dy;
        if (d <= nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

QString FigureCanvas::ToolTipAt(QPointF at) const {
    const std::optional<std::size_t> i = PointAt(at);
    // Empty when no point is near or when no text function has been set.
    return i && pointText_ ? pointText_(*i) : QString();
}

bool FigureCanvas::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    // The event is still reported as handled, so Qt shows no other tooltip.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}

void FigureCanvas::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    const Layout layout = CurrentLayout();
    PaintFigure(p, figure_, layout, font_);
    if (namesShown_) PaintNames(p, PlacedNames(figure_, layout, FigureTextWidth(font_)), layout, font_);
    if (marked_) {
        const Point& q = figure_.points[*marked_];
        PaintMark(p, QPointF(layout.view.PixelX(q.x), layout.view.PixelY(q.y)), layout);
    }
}

void FigureCanvas::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 per standard notch, and finer wheels give fractions. Two notches zoom by 1.2²
    // = 1.44, and minus one by 1/1.2.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QPointF at = event->position();
    view_ = ZoomedWithin(figure_, CurrentView(), at.x(), at.y(), std::pow(kZoomStep, notches), width());
    update();
    event->accept();
}

void FigureCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // dragFrom_ follows each pan step, while pressedAt_ stays at the press for the slop test.
    dragFrom_ = event->position();
    pressedAt_ = event->position();
    dragged_ = false;
    setCursor(Qt::ClosedHandCursor);
}

void FigureCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    const QPointF moved = event->position() - pressedAt_;
    // The first few pixels of a click's wobble do not move the picture.
    if (!dragged_ && std::hypot(moved.x(), moved.y()) < kClickSlop) return;
    dragged_ = true;
    // The first pan step measures from the press, so the picture catches up with the whole slop at
    // once.
    const QPointF d = event->position() - *dragFrom_;
    view_ = CurrentView().Panned(d.x(), d.y());
    dragFrom_ = event->position();
    update();
}

void FigureCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left press (which sets dragFrom_) that never panned counts as a click; any release
    // ends the drag.
    const bool click = dragFrom_ && !dragged_;
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
    if (!click) return;
    if (const std::optional<std::size_t> i = PointAt(event->position())) {
        // Ctrl held at release makes the click a toggle.
        emit PointClicked(*i, event->modifiers().testFlag(Qt::ControlModifier));
    }
}

void FigureCanvas::mouseDoubleClickEvent(QMouseEvent* /*event*/) { FitView(); }
