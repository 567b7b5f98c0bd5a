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
    auto qts = std::make_unique<QTranslator>();
    if (!qts->load(QLocale(english ? QLocale::English : QLocale::Swedish), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qts.reset();
    }
    Replace(Ours(), std::move(ours));
    Replace(Qts(), std::move(qts));
}
