// Push scan from the main window: the start after set-up, the switch from the
// settings dialog, the listening server and its receivers, the heartbeat's
// reports and the teardown.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formshowpushscanret.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "pushScan/pushscanname.h"
#include "pushScan/pushscanrecvfile.h"
#include "thtcpheart.h"

namespace {

// The listening port is drawn from this range (both ends included).
constexpr int kPushPortMin = 1001;
constexpr int kPushPortMax = 65535;

// The teardown waits for the heartbeat's first connection report in steps of
// this length, and at most this long in all (longer than the heartbeat's own
// connection limit).
constexpr int kHeartReportPollMs = 500;
constexpr int kHeartReportWaitMs = 6000;

// Bounded waits for threads that are asked to end.
constexpr int kHeartThreadStopWaitMs = 2000;
constexpr int kReceiverStopWaitMs = 1000;

// The user hears of a page that was pushed but could not be stored, in the
// result window that belongs to `owner`; the listener goes on taking the
// next ones.
void showPushScanStoreFailed(formShowPushScanRet* results, QWidget* owner, const QString& path,
                             const QString& reason) {
    if (!results) {
        return;
    }
    if (!results->isActiveWindow()) {
        if (!results->isVisible()) {
            kozu::scanner::ownBox(results, owner);
        }
        results->show();
    }
    results->addFailedPath(path, reason);
}

}  // namespace

void MainWindow::slotInitTcpHeart() {
    CLIENT_LOG_INFO("slot init tcp heart");
    if (strConnectType != NET_CONNECT) {
        iDeviceType = 2;
        if (colorDevice.contains(vonnCommon::getDeviceModeType())) {
            iDeviceType = 1;
        }
    }
    if (pInitTcpHeartTimer) {
        pInitTcpHeartTimer->stop();
        pInitTcpHeartTimer->deleteLater();
        pInitTcpHeartTimer = nullptr;
    }
    if (strConnectType != NET_CONNECT) {
        CLIENT_LOG_INFO("only net connect use push scan");
        isPushScanOn = false;
        return;
    }
    if (strOpenPushScan != QLatin1String("Yes")) {
        CLIENT_LOG_INFO("not start tcp heart");
        return;
    }
    CLIENT_LOG_INFO("start tcp heart");
    slotPushScan(true);
}

void MainWindow::slotPushScan(bool bPushScan) {
    if (!bPushScan) {
        CLIENT_LOG_INFO("stop push scan");
        isPushScanOn = false;
        slotTcpHeartRet(false, true);
        return;
    }
    CLIENT_LOG_INFO("start push scan");
    isPushScanOn = true;

    // An earlier link is ended first: its heartbeat thread is stopped before
    // it is released, and its server closed.
    stopTcpHeartThread();
    closePushServer();

    // The server listens before the heartbeat starts, so that the port the
    // heartbeat announces is the one listening. A drawn port that cannot be
    // opened is left to the system's choice.
    pTcpServer = new QTcpServer(this);
    connect(pTcpServer, &QTcpServer::newConnection, this, [this] { acceptPushConnections(); });
    const int drawn =
        m_drawPushPort ? m_drawPushPort() : vonnCommon::getRandom(kPushPortMin, kPushPortMax + 1);
    if (!pTcpServer->listen(QHostAddress::Any, static_cast<quint16>(drawn))) {
        CLIENT_LOG_WARN("push scan cannot listen on port {}: {}; let the system choose", drawn,
                        pTcpServer->errorString().toStdString());
        if (!pTcpServer->listen(QHostAddress::Any, 0)) {
            CLIENT_LOG_ERROR("push scan cannot listen: {}",
                             pTcpServer->errorString().toStdString());
            closePushServer();
            isPushScanOn = false;
            showPushScanDisconnect();
            return;
        }
    }
    iPushScanPort = pTcpServer->serverPort();
    CLIENT_LOG_INFO("push scan listens on port {}", iPushScanPort);

    qthTcpHeart = new QThread();
    pTcpHeart = new thTcpHeart(strDeviceIp, nullptr);
    pTcpHeart->setPort(QString::number(iPushScanPort));
    pTcpHeart->setTiming(m_tcpHeartTiming);

    connect(qthTcpHeart, &QThread::finished, pTcpHeart, &QObject::deleteLater);
    connect(pTcpHeart, &QObject::destroyed, qthTcpHeart, &QObject::deleteLater);
    connect(this, &MainWindow::sigStartTcpHeart, pTcpHeart, &thTcpHeart::connectedToServer);
    connect(this, &MainWindow::sigStopTcpHeart, pTcpHeart, &thTcpHeart::slotStopTcpHeart);
    connect(pTcpHeart, &thTcpHeart::signalTcpHeartNotWork, this, &MainWindow::slotTcpHeartRet);
    connect(pTcpHeart, &thTcpHeart::signalTcpHeartConToSer, this,
            &MainWindow::slotPushScanConToSer);

    if (strConnectType == NET_CONNECT) {
        pTcpHeart->moveToThread(qthTcpHeart);
        qthTcpHeart->start(QThread::InheritPriority);
        emit sigStartTcpHeart();
    }
}

bool MainWindow::pushScanListening() const {
    return pTcpServer && pTcpServer->isListening();
}

void MainWindow::acceptPushConnections() {
    if (!pTcpServer) {
        return;
    }
#if KOZU_WINDOWS_BUILD
    const QString savePath = QStringLiteral("%1/").arg(strOutPutPath);
#else
    const QString savePath = QStringLiteral("%1/%2").arg(
        strOutPutPath, pScanParamEn ? pScanParamEn->FileName : QString());
#endif
    while (QTcpSocket* socket = pTcpServer->nextPendingConnection()) {
        if (!kozu::scanner::push::isPushPeerAllowed(socket->peerAddress(), strDeviceIp)) {
            CLIENT_LOG_WARN("push scan refuses a connection from {}",
                            socket->peerAddress().toString().toStdString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* receiver = new pushScanRecvFile(savePath, socket, nullptr);
        connect(receiver, &pushScanRecvFile::over, this, &MainWindow::slotPushScanReadOver);
        connect(receiver, &pushScanRecvFile::storeFailed, this,
                [this](const QString& path, const QString& reason) {
                    showPushScanStoreFailed(pFormShowPushScanRet, this, path, reason);
                });
        connect(receiver, &pushScanRecvFile::failed, this,
                [this, receiver] { releasePushReceiver(receiver); });
        pPushScanRecv = receiver;
        receiver->start();
    }
}

void MainWindow::releasePushReceiver(pushScanRecvFile* receiver) {
    if (!receiver) {
        return;
    }
    if (receiver == pPushScanRecv) {
        pPushScanRecv = nullptr;
    }
    disconnect(receiver, nullptr, this, nullptr);
    receiver->quit();
    if (receiver->wait(kReceiverStopWaitMs)) {
        receiver->deleteLater();
    } else {
        // Never deleted while its thread runs: it goes when the thread ends.
        connect(receiver, &QThread::finished, receiver, &QObject::deleteLater);
    }
}

void MainWindow::slotPushScanReadOver(QString strFilePath) {
    // The receiver that stored the file is the one released, also when a
    // newer connection came meanwhile.
    auto* receiver = qobject_cast<pushScanRecvFile*>(sender());
    releasePushReceiver(receiver ? receiver : pPushScanRecv);
    if (pFormShowPushScanRet) {
        if (!pFormShowPushScanRet->isActiveWindow()) {
            if (!pFormShowPushScanRet->isVisible()) {
                kozu::scanner::ownBox(pFormShowPushScanRet, this);
            }
            pFormShowPushScanRet->show();
        }
        pFormShowPushScanRet->addPicPath(strFilePath);
    }
}

void MainWindow::slotPushScanConToSer(int iConnet) {
    iTcpHeartConnect = iConnet;
}

void MainWindow::slotTcpHeartRet(bool bWork, bool bShowUi) {
    if (bWork) {
        // Only the running heartbeat's report counts: a report that a
        // stopped heartbeat sent before it stopped can arrive after push
        // scan was switched off, and must not switch it back on. (Its
        // sender reads as none: the stopped heartbeat is disconnected.)
        if (pTcpHeart != nullptr && sender() == pTcpHeart) {
            isPushScanOn = true;
        }
        return;
    }
    // The heartbeat itself lost the link (not the user's switch).
    const bool linkLost = qobject_cast<thTcpHeart*>(sender()) != nullptr;
    // The heartbeat's first report may still be on its way; the wait is
    // bounded, and there is nothing to wait for when no heartbeat runs.
    QElapsedTimer waited;
    waited.start();
    while (iTcpHeartConnect == 0 && qthTcpHeart && qthTcpHeart->isRunning() &&
           waited.elapsed() < kHeartReportWaitMs) {
        vonnCommon::kozuSleepMs(kHeartReportPollMs);
    }
    CLIENT_LOG_INFO("tcp heart is not work then stop");
    isPushScanOn = false;
    if (!qthTcpHeart) {
        return;
    }
    stopTcpHeartThread();
    closePushServer();
    if (!bShowUi) {
        return;
    }
    if (linkLost && !m_deviceLossTold && pushLinkLostWithDevice()) {
        // The link died with its device: the one box is the loss's. Polling
        // or a scan that finds the loss later shows none.
        emit sigSetUiPushScan(false);
        showDeviceDisconnected();
        tellDeviceLoss(stLanguageShow.strDeviceDisconnected);
        return;
    }
    showPushScanDisconnect();
}

void MainWindow::showPushScanDisconnect() {
    emit sigSetUiPushScan(false);
    if (m_deviceLossTold) {
        // Push scan ends with the device, whose loss was told.
        CLIENT_LOG_WARN("push scan down with the lost device, no second box");
        return;
    }
    QMessageBox box(
        QMessageBox::Warning, stLanguageShow.strTip,
        stLanguageShow.strPushScanDisconnect + QLatin1Char(' ') + vonnCommon::getServerVersion(),
        QMessageBox::Ok, this);
    execDeviceNotice(box);
}

void MainWindow::stopTcpHeartThread() {
    if (!qthTcpHeart) {
        return;
    }
    QThread* thread = qthTcpHeart;
    thTcpHeart* heart = pTcpHeart;
    qthTcpHeart = nullptr;
    pTcpHeart = nullptr;

    // Reports of a heartbeat that is going no longer reach the window.
    disconnect(heart, nullptr, this, nullptr);
    emit sigStopTcpHeart();
    disconnect(this, nullptr, heart, nullptr);

    if (thread->isRunning()) {
        // The heartbeat is deleted in its thread when the thread finishes, and
        // the thread object after that; neither is deleted while it runs. The
        // heartbeat never blocks its thread, so the bounded wait lets it end
        // before the window goes on.
        thread->requestInterruption();
        thread->quit();
        if (!thread->wait(kHeartThreadStopWaitMs)) {
            CLIENT_LOG_WARN("tcp heart thread still runs after {} ms", kHeartThreadStopWaitMs);
        }
    } else {
        // Never started: the heartbeat lives in this thread.
        delete heart;
    }
}

void MainWindow::closePushServer() {
    if (!pTcpServer) {
        return;
    }
    pTcpServer->close();
    delete pTcpServer;
    pTcpServer = nullptr;
}

void MainWindow::releasePushScan() {
    stopTcpHeartThread();
    closePushServer();
    if (pPushScanRecv) {
        releasePushReceiver(pPushScanRecv);
    }
    delete pFormShowPushScanRet;
    pFormShowPushScanRet = nullptr;
}
