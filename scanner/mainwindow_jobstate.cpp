// What the main window keeps of the settings dialog's reports.

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

// --- The settings dialog's reports ---------------------------------------------

// The scan job's own reports (records, naming, scan button) are with the
// scan job.

void MainWindow::getCutSize(QRect rect, QSize size) {
    CLIENT_LOG_INFO("getCutSize cut ret is  {} {} {} {}", rectCut.left(), rectCut.top(),
                    rectCut.width(), rectCut.height());
    rectCut = rect;
    sizeCutView = size;
    // A rectangle with right >= left and bottom >= top is taken by the next
    // JPEG job; any other withdraws an earlier request, so that no job cuts
    // with a rectangle the user did not confirm.
    isCutPic = rect.isValid();
    if (isCutPic) {
        CLIENT_LOG_INFO("is cut pic....");
    } else {
        CLIENT_LOG_INFO("cut rectangle invalid, no cut");
    }
}
