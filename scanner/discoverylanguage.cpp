/*
 * Picks a translation file by language word and applies it to a form for the length of one
 * callback. The translator is a local object, so the form has to fetch its texts inside that
 * callback; a lookup made later no longer finds them.
 */
#include "discoverylanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTranslator>

#include "common/clientlog.h"
#include "kozuscanconst.h"

namespace kozu::scanner {

QString discoveryTranslationFile(const QString& language) {
    QString file;
    if (language == IS_ENGLISH_SHOW) {
        file = QStringLiteral("/kozu_English.qm");
    } else if (language == IS_RUSSIAN_SHOW) {
        file = QStringLiteral("/kozu_Russian.qm");
    } else {
        file = QStringLiteral("/kozu_Chinese.qm");
    }
    return QCoreApplication::applicationDirPath() + file;
}

bool retranslateForLanguage(const QString& language, const std::function<void()>& retranslate) {
    const QString path = discoveryTranslationFile(language);
    CLIENT_LOG_INFO("lan path is {}", path.toStdString());
    qDebug() << "translation file exists" << QFile::exists(path);
    QTranslator translator;
    const bool loaded = translator.load(path);
    qDebug() << "translation loaded" << loaded;
    QCoreApplication::installTranslator(&translator);
    // Runs even after a failed load, so the form's texts are set either way.
    retranslate();
    // The translator leaves the application when it ends here.
    return loaded;
}

}  // namespace kozu::scanner
