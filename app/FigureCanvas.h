#pragma once
// The plot of the figure window: the figure drawn at the widget's size. The wheel zooms about
// the cursor, dragging pans, a double click fits the view; a click on a point picks it, with
// Ctrl to leave it out or bring it back.

#include <QFont>
#include <QPointF>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "figure/figure.h"

class FigureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FigureCanvas(QWidget* parent = nullptr);

    // A new figure keeps the view the user chose; until the user zooms or pans, the view fits.
    void SetFigure(vozedu::figure::Figure figure);
    const vozedu::figure::Figure& CurrentFigure() const { return figure_; }
    // The layout of the figure at the canvas's size and in its current view.
    vozedu::figure::Layout CurrentLayout() const;
    vozedu::figure::View CurrentView() const { return CurrentLayout().view; }
    void FitView();
    QFont Font() const { return font_; }
    // The points' names (of the figure) written beside them, or not.
    void SetNamesShown(bool shown);
    bool NamesShown() const { return namesShown_; }
    // The names as the canvas writes them in its current layout; none where they are not shown.
    std::vector<vozedu::figure::Label> Names() const;

    // The point drawn marked (the table's current row), or none.
    void SetMarked(std::optional<std::size_t> point);
    std::optional<std::size_t> Marked() const { return marked_; }
    // The point drawn nearest to canvas pixel at, if it is within reach of a click.
    std::optional<std::size_t> PointAt(QPointF at) const;
    // What the tooltip over a point says of it (its name first); the canvas knows no names.
    void SetPointText(std::function<QString(std::size_t)> text) { pointText_ = std::move(text); }
    // The tooltip at canvas pixel at: the text of the point there, or empty.
    QString ToolTipAt(QPointF at) const;

signals:
    // A click (not a drag) on a point; toggle when Ctrl was held.
    void PointClicked(std::size_t point, bool toggle);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    vozedu::figure::Figure figure_;
    std::optional<vozedu::figure::View> view_;  // empty: the fitted view
    std::optional<QPointF> dragFrom_;
    QPointF pressedAt_;
    bool dragged_ = false;
    std::optional<std::size_t> marked_;
    QFont font_;
    std::function<QString(std::size_t)> pointText_;
    bool namesShown_ = false;
};
