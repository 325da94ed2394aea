/*
 * Registers a font file with Qt's font database and makes its family the application font.
 * applyClientFont asks keepsSystemFont first, so no file is loaded when the system font stays. A
 * path whose file is absent, rejected or without families yields an empty string, which sends
 * addClientFontFamily on to the next path, the embedded resource being tried before the system
 * file.
 */
#include "look/clientfont.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#if KOZU_WINDOWS_BUILD
#include "sysinfo/winsysinfo.h"
#endif

namespace kozu::scanner {
namespace {

// The family of a collection that stands for simplified Chinese.
const QString kSimplifiedChineseSuffix = QStringLiteral(" SC");

QString familyFrom(const QString& path) {
    if (!QFile::exists(path)) {
        return QString();
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        return QString();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    for (const QString& family : families) {
        if (family.endsWith(kSimplifiedChineseSuffix)) {
            return family;
        }
    }
    // value(0) gives an empty string for an empty list, where plain indexing would be out of
    // range.
    return families.value(0);
}

}  // namespace

QString addClientFontFamily() {
    for (const char* path : {kClientFontResource, kSystemCjkFontFile}) {
        const QString family = familyFrom(QString::fromUtf8(path));
        if (!family.isEmpty()) {
            return family;
        }
    }
    return QString();
}

bool keepsSystemFont() {
#if KOZU_WINDOWS_BUILD
    namespace win = kozu::platform::win;
    return win::isWindows7(win::windowsVersion());
#else
    return false;
#endif
}

bool applyClientFont() {
    if (keepsSystemFont()) {
        return false;
    }
    const QString family = addClientFontFamily();
    if (family.isEmpty()) {
        return false;
    }
    QGuiApplication::setFont(QFont(family));
    return true;
}

}  // namespace kozu::scanner
