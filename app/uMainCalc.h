#pragma once
// The main window: the input box Min, the Calculate button Bok and the output box Mut, to which
// every calculation appends its report.

#include <QWidget>

#include <memory>
#include <string>

#include "calc/circle_run.h"

class FigureWindow;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class TFcirc;
}
namespace vozedu::app {
class TextBoxAppender;
}

// The window owns its controls and the calculation's tables (Pts, Centres, NCentres, NPts),
// which it inherits with the run.
class TFcirc : public QWidget, public vozedu::TCircleCalc {
    Q_OBJECT
public:
    // Builds the window from its stored layout, still hidden; FormCreate has not run yet.
    explicit TFcirc(QWidget* parent = nullptr);
    ~TFcirc() override;

    // The controls of the stored layout, bound to it by name.
    QPlainTextEdit* Min = nullptr;
    QLabel* Lin = nullptr;
    QPlainTextEdit* Mut = nullptr;
    QLabel* Lut = nullptr;
    QPushButton* Bok = nullptr;
    QLabel* Lcomment = nullptr;
    QLabel* Label1 = nullptr;

    // Click of Bok: one calculation on the lines of Min, its report appended to Mut.
    void BokClick(QObject* Sender);
    // Creation of the window: the caption, and the file named by argument 1 loaded into Min.
    void FormCreate(QObject* Sender);
    // Appends Text (no line breaks) to Mut as a line of its own.
    void AddLine(const std::string& Text);

    // The figure of the input box beside the window: Ctrl+G, or "Visa figur" in the context menu
    // of either text box. Owned by the window, hidden until asked for.
    FigureWindow* Figure = nullptr;

    // Ends the creation by running FormCreate the way a handler runs, so that an error it raises
    // is shown at once, before the window is first shown, and the window still opens.
    void DoCreate();

private:
    void ScaleLayout();

    std::unique_ptr<Ui::TFcirc> ui_;
    // Mut's batches: a report goes in as one, laid out when Mut shows it. Owned by Mut.
    vozedu::app::TextBoxAppender* mutAppender_ = nullptr;
};

// The one main window; the main block creates it.
extern TFcirc* Fcirc;
