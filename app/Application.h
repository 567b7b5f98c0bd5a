#pragma once
// The application object: title, icon, and the one place where an error that leaves an event
// handler is caught and shown.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QMessageBox;

// The title that captions the error boxes: the executable's file name before its first ".",
// every character after the first in lower case ("ZovodUvo.Exe" gives "Zovoduvo").
QString ApplicationTitle(const QString& exePath);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Runs handler as an event sent through this application's notify, inside its catch. Qt's
    // widget libraries are built without exception support, so an exception must not unwind
    // through their frames: a handler connected to a widget's signal goes through here, and
    // whatever it throws is caught before it reaches any widget code. Without a TApplication the
    // handler runs directly.
    static void Dispatch(QObject* receiver, const std::function<void()>& handler);

    // The title of error boxes (see ApplicationTitle); the program never changes it.
    QString Title() const { return title_; }

    // Shows e in the error box; the handler it came from has ended, the window stays usable.
    void HandleException(const std::exception& e);

    // What shows the error box: the modal box by default. Tests put a recorder here so that the
    // box's text and caption can be checked without a modal loop.
    using ErrorBoxFn = std::function<void(const QString& text, const QString& caption)>;
    ErrorBoxFn ShowErrorBox;

    // The modal box itself: critical (stop) icon, one OK button; returns when it is dismissed.
    static void ShowModalErrorBox(const QString& text, const QString& caption);
    // The box ShowModalErrorBox runs, built but not shown.
    static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, const QString& caption);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString title_;
};
