#pragma once

// What the main window's widget tests share: a temporary program folder with
// the two ini files (the shipped defaults, changed per test), the settings
// store as start-up leaves it, widget lookup and mouse events as a real
// pointer sends them.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "common/vonncommon.h"
#include "kozuscanconst.h"

namespace kozutest {

// Copies the two shipped default ini files into `folder`, writable by their
// owner; false when one could not be copied.
inline bool copyShippedInis(const QString& folder) {
    const QDir config(QStringLiteral(KOZU_CLIENT_CONFIG_DIR));
    for (const QString& name : {kozuScanConfig, scanSetDefCfg}) {
        const QString target = QDir(folder).filePath(name);
        if (!QFile::copy(config.filePath(name), target)) {
            return false;
        }
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// The two ini files in a folder of their own, copied from the shipped
// defaults; tests change single keys before the window reads them.
class ProgramFolder {
public:
    ProgramFolder() {
        copyShippedInis(m_dir.path());
        // Scans go to a folder of the test, not to a desktop.
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        setMain(QStringLiteral("Log/OutPutPath"), outFolder());
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QString mainIni() const { return path(kozuScanConfig); }
    QString scanIni() const { return path(scanSetDefCfg); }
    QString outFolder() const { return path(QStringLiteral("out")); }

    // Writes one key ("Group/Key") of an ini file through Qt's ini format.
    static void set(const QString& file, const QString& key, const QString& value) {
        QSettings ini(file, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(key, value);
    }
    static void remove(const QString& file, const QString& key) {
        QSettings ini(file, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.remove(key);
    }
    static QString get(const QString& file, const QString& key) {
        QSettings ini(file, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        return ini.value(key).toString();
    }
    void setMain(const QString& key, const QString& value) const { set(mainIni(), key, value); }
    QString getMain(const QString& key) const { return get(mainIni(), key); }

    // The settings store as start-up leaves it for this folder.
    void useInStore(const QString& language, int skin,
                    const QString& useQss = QStringLiteral("yes")) const {
        vonnCommon::setCfgFilePath(mainIni());
        vonnCommon::setScanSetParFilePath(scanIni());
        vonnCommon::setLanguageShow(language);
        vonnCommon::setUiSkinType(skin);
        vonnCommon::setUiQss(useQss);
    }

private:
    QTemporaryDir m_dir;
};

// A text from UTF-8 source, for the windows' Chinese and Russian words.
inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

template <typename T = QWidget>
T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Mouse events as a real pointer sends them: the cursor is put where the
// event happens first.
inline void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    const QPoint global = w->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void press(QWidget* w, QPoint local) {
    mouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}
inline void drag(QWidget* w, QPoint local) {
    mouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
}
inline void release(QWidget* w, QPoint local) {
    mouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}
inline void doubleClick(QWidget* w, QPoint local) {
    press(w, local);
    release(w, local);
    mouse(w, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
    release(w, local);
}

}  // namespace kozutest
