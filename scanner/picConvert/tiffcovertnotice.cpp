/*
 * Warns the user in a modal box on the GUI thread that a file cannot be opened, whichever thread
 * reports it.
 */
#include "picConvert/tiffcovertnotice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "common/clientlog.h"

namespace kozu::scanner::picconvert {
namespace {

constexpr const char* kContext = "tiffCovert";

void showNow(const QString& path) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate(kContext, "write File"),
                    QCoreApplication::translate(kContext, "Cannot open file:\n%1").arg(path),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace

void showCannotOpenFile(const QString& path) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        CLIENT_LOG_WARN("no window to show cannot open file {}", path.toStdString());
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        showNow(path);
        return;
    }
    // The lambda holds its own copy of the path, since this call returns before the box is shown.
    // The application as context makes its thread's event loop run it.
    QMetaObject::invokeMethod(
        app, [path]() { showNow(path); }, Qt::QueuedConnection);
}

}  // namespace kozu::scanner::picconvert
