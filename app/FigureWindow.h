#pragma once
// The figure window "Vozedu – figur": the points of the input box, the chord circle of the last
// Calculate, the geometric least-squares fit with its residual whiskers, and a panel with the
// fit's numbers. It follows the input box as it changes.

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

#include "figure/figure.h"

class QLabel;
class QPushButton;
class TFcirc;

// The drawing area: wheel zooms about the cursor, dragging pans, a double click fits the view.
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

protected:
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
    QFont font_;
};

class FigureWindow : public QWidget {
    Q_OBJECT
public:
    // Watches main's input box and Calculate button; hidden until shown.
    explicit FigureWindow(TFcirc& main);

    // "Visa figur" and Ctrl+G: shown beside the main window, up to date, in front.
    void ShowBeside();
    // Reads the input box and fits now, without waiting for typing to pause.
    void Refresh();
    // Writes the figure as the file name's suffix says: .svg, .png or .dxf. Through a temporary
    // file in the same folder, so that a failure leaves any earlier file as it was; raises
    // "Cannot create file <name>" when it cannot be written.
    void Save(const QString& fileName) const;

    FigureCanvas* Canvas() const { return canvas_; }
    // The one line shown when the input gives no circle; empty otherwise.
    QString Message() const;
    const std::optional<vozedu::fit::Circle>& ChordCircle() const { return chord_; }
    const std::optional<vozedu::fit::FitResult>& Fit() const { return fit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SaveClick();
    void TakeChordCircle();
    void ShowNumbers(const vozedu::points::PointSet& points);

    TFcirc& main_;
    QTimer pause_;  // typing pauses before the figure follows
    FigureCanvas* canvas_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* numbers_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<vozedu::fit::Circle> chord_;
    std::optional<vozedu::fit::FitResult> fit_;
    int reportStart_ = -1;  // where Mut ended when Calculate was pressed
};
