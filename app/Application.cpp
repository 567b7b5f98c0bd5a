#include "app/Application.h"

#include "app/translations.h"
#include "platform/error_text.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QWidget>

#include <new>

namespace {

// A handler on its way through notify. It only refers to the handler: the event is sent, not
// posted, so it lives on Dispatch's stack and is delivered and done with before Dispatch
// returns, while the caller's handler is still alive.
class THandlerEvent final : public QEvent {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit THandlerEvent(const std::function<void()>& handler)
        : QEvent(EventType()), handler_(handler) {}
    void Run() const { handler_(); }

private:
    const std::function<void()>& handler_;
};

} // namespace

// Q_INIT_RESOURCE declares the initialiser of the compiled resources, which lives in the global
// namespace, and calls it: inside a namespace the declaration would name a function that does
// not exist. So this stays outside the anonymous namespace.
static void InitResources() { Q_INIT_RESOURCE(vozedu); }

QString ApplicationTitle(const QString& exePath) {
    // Qt reports paths with "/" on every system.
    QString name = exePath.mid(exePath.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.left(name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), ShowErrorBox(&TApplication::ShowModalErrorBox) {
    InitResources();
    title_ = ApplicationTitle(QCoreApplication::applicationFilePath());
    // The window has no icon of its own and shows the application's.
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    InstallTranslations(QLocale::system());
}

void TApplication::Dispatch(QObject* receiver, const std::function<void()>& handler) {
    if (qobject_cast<TApplication*>(QCoreApplication::instance()) == nullptr) {
        handler();
        return;
    }
    THandlerEvent event(handler);
    QCoreApplication::sendEvent(receiver, &event);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == THandlerEvent::EventType()) {
            static_cast<THandlerEvent*>(event)->Run();
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(e);
        return true;
    }
}

void TApplication::HandleException(const std::exception& e) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // Running out of memory is said in words; what the handler had done stays.
    const char* message = dynamic_cast<const std::bad_alloc*>(&e) ? "Out of memory" : e.what();
    ShowErrorBox(QString::fromStdString(vozedu::ErrorBoxText(message)), title_);
}

std::unique_ptr<QMessageBox> TApplication::MakeErrorBox(const QString& text,
                                                       const QString& caption) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text,
                                             QMessageBox::Ok, QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void TApplication::ShowModalErrorBox(const QString& text, const QString& caption) {
    MakeErrorBox(text, caption)->exec();
}
