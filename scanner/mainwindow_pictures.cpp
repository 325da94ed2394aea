// The main window's picture list: thumbnails, attribute table and preview of
// the last result. Until the list is built a result is only logged.

#include "common/clientlog.h"
#include "mainwindow.h"

bool MainWindow::startImageProc(QString firstFilePath) {
    CLIENT_LOG_INFO("scan result files {} first {}", vecOutFilePaths.size(),
                    firstFilePath.toStdString());
    return false;
}

void MainWindow::clearAllPic() {
    isLocalPic = false;
}
