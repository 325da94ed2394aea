// The device's loss as the user hears of it: one loss, one box that says the
// device is disconnected, in the user's language.
//
// Polling, a scan and the push link can each find that the device is gone.
// Whichever reports first shows the box, or has the loss told in the box
// about the device that is open then (a scan's error, the push link's end),
// so that boxes never stack; later reports of the same loss show none until
// the device answers again or the user starts a scan (whose failure is an
// answer of its own). The Linux build leaves the window when its device is
// gone, after that box.

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtConcurrent>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "protocol/devicelink.h"
#include "protocol/statuspolltiming.h"
#include "ui_mainwindow.h"

namespace {

constexpr int kDisconnectFontPoints = 10;

}  // namespace

void MainWindow::showDeviceDisconnected() {
    const stMainUiLanguageShow& texts = stLanguageShow;
    ui->tePageSizePlaten->setText(texts.strPage + QLatin1Char(':'));
    stopScanProgress();
#if KOZU_WINDOWS_BUILD
    ui->laVer->setPalette(paletteRed);
    QFont font = QApplication::font();
    font.setPointSize(kDisconnectFontPoints);
    ui->laVer->setFont(font);
#endif
    ui->lineWorkStatus->setPalette(paletteRed);
    showWorkState(texts.strDisconnect);
#if KOZU_WINDOWS_BUILD
    ui->laVer->setText(
        QStringLiteral("%1 %2 %3 ").arg(strConnectType, texts.strClientVersion, strVersion) +
        texts.strDeviceNotConnected);
#endif
}

void MainWindow::tellDeviceLoss(const QString& text) {
    if (m_deviceLossTold) {
        CLIENT_LOG_WARN("device loss already told: {}", text.toStdString());
        return;
    }
    m_deviceLossTold = true;
    if (m_deviceNoticeBox) {
        // The box about the device that waits for the user says it too.
        CLIENT_LOG_WARN("device loss told in the open box: {}", text.toStdString());
        m_deviceNoticeBox->setText(m_deviceNoticeBox->text() + QLatin1Char('\n') + text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, text, QMessageBox::Ok, this);
    execDeviceNotice(box);
}

void MainWindow::execDeviceNotice(QMessageBox& box) {
    const QPointer<QMessageBox> outer = m_deviceNoticeBox;
    m_deviceNoticeBox = &box;
    box.exec();
    m_deviceNoticeBox = outer;
    if (!m_deviceNoticeBox && m_closeAfterDeviceNotice) {
        m_closeAfterDeviceNotice = false;
        CLIENT_LOG_WARN("device gone: the window closes after its box");
        close();
    }
}

void MainWindow::closeAfterDeviceLoss() {
#if !KOZU_WINDOWS_BUILD
    if (m_deviceNoticeBox) {
        m_closeAfterDeviceNotice = true;
        return;
    }
    close();
#endif
}

void MainWindow::clearDeviceLoss() {
    m_deviceLossTold = false;
#if KOZU_WINDOWS_BUILD
    if (ui->laVer->text().contains(stLanguageShow.strDeviceNotConnected)) {
        ui->laVer->setPalette(paletteBlack);
        ui->laVer->setFont(statusLineFont);
        ui->laVer->setText(statusLineText(withoutNamePrefix(vonnCommon::getDeviceName()),
                                          vonnCommon::getServerVersion()));
    }
#endif
}

bool MainWindow::pushLinkLostWithDevice() {
    if (strConnectType != NET_CONNECT || strDeviceIp.isEmpty()) {
        return false;
    }
    // The connection is tried off the window's thread; the window keeps
    // handling its events meanwhile.
    const QString address = strDeviceIp;
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([address] {
        return kozu::scanner::deviceTakesConnections(address, kozu::scanner::kStatusDevicePort);
    }));
    if (!watcher.isFinished()) {
        loop.exec();
    }
    const bool gone = !watcher.result();
    CLIENT_LOG_INFO("push link lost, device {}", gone ? "gone" : "still there");
    return gone;
}
