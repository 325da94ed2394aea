/*
 * Maps the client's display language to the name of one of Qt's own translation files, then loads
 * that file and installs it in the running application.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/clientlog.h"
#include "kozuscanconst.h"

namespace kozu::scanner {

QString qtTranslationFor(const QString& language) {
    if (language == IS_ENGLISH_SHOW) {
        return QString();
    }
    if (language == IS_RUSSIAN_SHOW) {
        return QStringLiteral("qtbase_ru");
    }
    // Any other key shows the client in Chinese.
    return QStringLiteral("qtbase_zh_CN");
}

bool installQtTranslation(const QString& language) {
    const QString name = qtTranslationFor(language);
    // A translator can only be installed in an existing application object, so a call made before
    // its creation returns false and loads nothing.
    if (name.isEmpty() || QCoreApplication::instance() == nullptr) {
        return false;
    }
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // The application owns the translator: it stays installed until the end.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        CLIENT_LOG_WARN("qt translation {} not found in {}", name.toStdString(),
                        folder.toStdString());
        // Deleted at once, since its parent would otherwise keep the unused translator until the
        // application ends.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    CLIENT_LOG_INFO("qt translation {} loaded", name.toStdString());
    return true;
}

}  // namespace kozu::scanner
