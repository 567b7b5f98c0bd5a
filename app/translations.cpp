#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Ours, and Qt's own for its dialogs where the system has them.
std::unique_ptr<QTranslator>& Ours() {
    static std::unique_ptr<QTranslator> t;
    return t;
}
std::unique_ptr<QTranslator>& Qts() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

// The words of Qt's standard buttons, which every message box and dialog shows. Debian's Qt
// translations carry no Swedish catalogue of qtbase, whose context these are; its older
// catalogue of all Qt has the file dialog's words but not these. Ours carries them, so that
// lupdate keeps them in each language's file.
[[maybe_unused]] constexpr const char* kStandardButtons[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Discard"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Restore Defaults"),
};

// Qt's catalogue of its base module in the language, or else its catalogue of all of Qt.
std::unique_ptr<QTranslator> QtsOwn(const QLocale& language) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(language, name, QStringLiteral("_"), folder)) return t;
    }
    return nullptr;
}

void Replace(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> next) {
    if (slot) QCoreApplication::removeTranslator(slot.get());
    slot = std::move(next);
    if (slot) QCoreApplication::installTranslator(slot.get());
}

} // namespace

QLocale::Language WindowLanguage(const QLocale& locale) {
    return locale.language() == QLocale::English ? QLocale::English : QLocale::Swedish;
}

void InstallTranslations(const QLocale& locale) {
    const bool english = WindowLanguage(locale) == QLocale::English;
    auto ours = std::make_unique<QTranslator>();
    if (!ours->load(english ? QStringLiteral(":/translations/vozedu_en.qm")
                            : QStringLiteral(":/translations/vozedu_sv.qm"))) {
        ours.reset();
    }
    std::unique_ptr<QTranslator> qts = QtsOwn(QLocale(english ? QLocale::English : QLocale::Swedish));
    Replace(Ours(), std::move(ours));
    Replace(Qts(), std::move(qts));
}
