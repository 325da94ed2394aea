// The device status display of the main window: the model and trays from the
// configuration, each device state from polling or a scan, and the protocol
// client's state words.
//
// The status fields are updated with mutexStatus held; the settings dialog's
// set-up and every message box run after it is released, because both run an
// event loop that can deliver the next state to this same thread. A state
// that arrives while the settings dialog is being set up is kept (the latest
// one) and shown when the set-up ends.

#include <QMessageBox>
#include <QMutexLocker>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/steadylayout.h"
#include "mainwindow.h"
#include "setting.h"
#include "ui_mainwindow.h"

using kozu::scanner::StatusLanguage;

// The tray selection that came with the last model message. The error word builders get this
// value, while the tray list in showDeviceStateLocked goes by the TraySelect of the state itself,
// so the two can differ.
int MainWindow::iTraySelect = 0;
// Stays 0 until the first model message, then is 1 for a model found in colorDevice and 2 for any
// other. The toner line is chosen by it.
int MainWindow::iDeviceType = 0;
// Searched as one text, not split at the semicolons.
const QString MainWindow::colorDevice = QStringLiteral("RLU-PV8;RLU-PV6;RLU-GQ8;RLO-GQ8");

namespace {

// Sizes the name and count arrays of the tray list and bounds its loop. Raising it without adding
// entries to both arrays would list trays with empty names and a count of 0.
constexpr int kTrayCount = 5;

}  // namespace

// Like the English and Russian variants, this depends on iTraySelect as well as on its arguments,
// so the same error bits can give other words after a new model message.
QString MainWindow::GetDeviceErrDesc(TrayCurPages pages, int errorBits,
                                     QString const& serviceText) {
    return kozu::scanner::deviceErrorWords(StatusLanguage::Chinese, pages, errorBits, serviceText,
                                           iTraySelect);
}

QString MainWindow::GetDeviceErrDescEn(TrayCurPages pages, int errorBits,
                                       QString const& serviceText) {
    return kozu::scanner::deviceErrorWords(StatusLanguage::English, pages, errorBits, serviceText,
                                           iTraySelect);
}

QString MainWindow::GetDeviceErrDescRussian(TrayCurPages pages, int errorBits,
                                            QString const& serviceText) {
    return kozu::scanner::deviceErrorWords(StatusLanguage::Russian, pages, errorBits, serviceText,
                                           iTraySelect);
}

// Takes the same arguments as the other three builders, but the words come from the error bits
// alone: page counts, service text and iTraySelect have no influence here.
QString MainWindow::GetDeviceErrDescJ958(TrayCurPages pages, int errorBits,
                                         QString const& serviceText) {
    Q_UNUSED(pages)
    Q_UNUSED(serviceText)
    return kozu::scanner::deviceErrorWordsGq(errorBits);
}

QString MainWindow::GetSnmpPaperSizeName(QString const& mediaName) {
    return kozu::scanner::snmpPaperSizeName(mediaName);
}

// Works in two steps: the texts are written in an inner scope, so that mutexStatus is free again
// before the settings set-up starts. With the lock still held, a further model message delivered
// during the set-up would try to take it a second time from the same thread.
void MainWindow::getDeviceType(QString DeviceType, int traySelect) {
    CLIENT_LOG_WARN("get init msg from server");
    {
        QMutexLocker lock(&mutexStatus);
        showDeviceTypeLocked(DeviceType, traySelect);
    }
    // A device that was not set up by hand needs the texts alone; the settings dialog is left as
    // it is.
    if (vonnCommon::getDeviceIsManual()) {
        CLIENT_LOG_INFO("mamual device init ui show");
        if (vonnCommon::checkIsRightDevice(vonnCommon::getTavik(), vonnCommon::getDeviceName())) {
            ui->btnCancelScan->hide();
        }
        // The settings dialog's set-up can show a rule message, whose event
        // loop delivers further states: they wait for the end of the
        // (outermost) set-up.
        const bool nested = bDeviceSetUpRunning;
        // From here on getScanStatusAll keeps states instead of showing them.
        bDeviceSetUpRunning = true;
        if (pSetting != nullptr && !pSetting->init(QString(), vonnCommon::getDeviceInfo())) {
            CLIENT_LOG_INFO("mamual device init ui show fail");
        }
        // Restores the earlier value instead of writing false. A model message handled inside
        // another one's set-up finds nested true, leaves the flag set and shows nothing; the
        // outermost call then clears the flag and shows the kept state.
        bDeviceSetUpRunning = nested;
        if (!nested) {
            // Must follow the reset of the flag: while it is set, getScanStatusAll would only put
            // the state back into waiting.
            showPendingState();
        }
    } else {
        CLIENT_LOG_WARN("not need update set ui");
    }
}

// Expects mutexStatus to be held by the caller, as it changes the shared tray and model values and
// the version line.
void MainWindow::showDeviceTypeLocked(const QString& deviceType, int traySelect) {
    iTraySelect = traySelect;
    CLIENT_LOG_INFO("strModelType is {}", deviceType.toStdString());
    CLIENT_LOG_INFO("iTraySelect is {}", iTraySelect);
    // The search is case-sensitive: RLU-PV6 occurs in the list and gives 1, rlu-pv6 does not and
    // gives 2.
    iDeviceType = colorDevice.contains(deviceType) ? 1 : 2;

    const QString name = withoutNamePrefix(vonnCommon::getDeviceName());
    const QString serverVersion = vonnCommon::getServerVersion();
    CLIENT_LOG_INFO("get init result set info show again in left statusBar client {} ser {}",
                    name.toStdString(), serverVersion.toStdString());
    ui->laVer->setText(statusLineText(name, serverVersion));
}

// Takes ownership of the result on every path, so the sender must not use or delete it afterwards.
// A null result is a message too: it means that no state could be had, and is handled as the loss
// of the device.
void MainWindow::getScanStatusAll(KozuMfpGetDeviceStateResult* result, bool isRestart) {
    std::unique_ptr<KozuMfpGetDeviceStateResult> owned(result);
    if (bDeviceSetUpRunning) {
        // Only the latest state matters; an older waiting one is dropped.
        CLIENT_LOG_INFO("device state kept until the settings set-up ends");
        // Moving into the pointer deletes the state that waited before.
        pPendingState = std::move(owned);
        bPendingRestart = isRestart;
        // A flag of its own is needed because a kept null result must still be handled later; the
        // pointer alone could not tell it from nothing waiting.
        bHavePendingState = true;
        return;
    }
    if (owned) {
        QMutexLocker lock(&mutexStatus);
        showDeviceStateLocked(*owned, isRestart);
        owned.reset();
        CLIENT_LOG_WARN("getScanStatusAll finish....");
        return;
    }
    {
        // The red disconnect text is in place, and the lock released, before the user is told and
        // the closing step runs.
        QMutexLocker lock(&mutexStatus);
        showStateMissingLocked();
    }
    tellDeviceLoss(stLanguageShow.strDeviceDisconnected);
    closeAfterDeviceLoss();
}

// Replays the kept state through getScanStatusAll, so it is treated just like one that has only
// now arrived.
void MainWindow::showPendingState() {
    if (!bHavePendingState) {
        return;
    }
    // Cleared before the call, because a lost device brings up a box whose event loop may lead to
    // a new kept state; clearing afterwards would drop that one.
    bHavePendingState = false;
    // Gives up ownership here, since getScanStatusAll wraps the raw pointer again; get() would
    // lead to a double delete.
    getScanStatusAll(pPendingState.release(), bPendingRestart);
}

QString MainWindow::workStateText(const QString& state) const {
    return stLanguageShow.strDeviceState + QLatin1Char(':') + state;
}

void MainWindow::showWorkState(const QString& state) {
    kozu::scanner::setTextShowingStart(*ui->lineWorkStatus, workStateText(state));
}

// Needs mutexStatus held. It opens no box itself; the caller does that after unlocking.
void MainWindow::showStateMissingLocked() {
    CLIENT_LOG_WARN("not get device scan status then return");
    ui->lineWorkStatus->setPalette(paletteRed);
    showWorkState(stLanguageShow.strDisconnect);
    stopScanProgress();
}

// The bar goes back to its own minimum, which need not be 0. The timer may not exist yet, hence
// the null check.
void MainWindow::stopScanProgress() {
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());
    if (pProgressTimer != nullptr) {
        pProgressTimer->stop();
    }
}

// Fills the fields from top to bottom with mutexStatus held by the caller, and must therefore open
// no box. The page size comes first and is updated even when the state word turns out to be empty.
void MainWindow::showDeviceStateLocked(const KozuMfpGetDeviceStateResult& state, bool isRestart) {
    const stMainUiLanguageShow& texts = stLanguageShow;
    const QString colon = QStringLiteral(":");
    if (strConnectType == QLatin1String("scan-winUsb") && isRestart) {
        // The scan's waiting window comes with the scan jobs; nothing to
        // close before it.
        CLIENT_LOG_WARN("close ui show");
    }

    const QString unknown = QStringLiteral("unknown");
    QString source = texts.strPage + colon;
    // Each source is added only if known: platen A4 with an unknown feeder gives the page label, a
    // colon, a space, the platen label and \":A4\".
    if (state.PlatenSource != unknown) {
        source += QLatin1Char(' ') + texts.strPlaten + colon + state.PlatenSource;
    }
    if (state.FeederSource != unknown) {
        source += QLatin1Char(' ') + texts.strFeeder + QStringLiteral(" :") + state.FeederSource;
    }
    // For these models the reported sources are thrown away: the Windows build shows the bare
    // label, the others a fixed A4.
    if (vonnCommon::checkIsRightDevice(vonnCommon::getSkarn(), vonnCommon::getDeviceName())) {
#if KOZU_WINDOWS_BUILD
        source = texts.strPage + colon;
#else
        source = texts.strPage + QStringLiteral(":A4");
#endif
        CLIENT_LOG_INFO("skarn set a4");
    }
    ui->tePageSizePlaten->setText(source);

    CLIENT_LOG_INFO("device state is {}", state.DeviceState.toStdString());
    const QString upper = state.DeviceState.toUpper();
    // A word that matches none of the cases below is shown as the device sent it.
    QString stateText = state.DeviceState;
    if (upper == QLatin1String("RUN")) {
        stateText = texts.strRun;
    } else if (upper == QString::fromUtf8("空闲")) {
        stateText = texts.strIdle;
    } else if (upper == QLatin1String("DOWN")) {
#if KOZU_WINDOWS_BUILD
        stateText = texts.strIdle;
#else
        stateText = texts.strDown;
#endif
    } else if (upper == QLatin1String("WARN") || upper == QString::fromUtf8("警告")) {
        stateText = texts.strWarn;
    } else if (upper == QLatin1String("SLEEP")) {
        stateText = texts.strSleep;
    }
    CLIENT_LOG_WARN("DeviceErrorEx is {}", state.DeviceErrorEx.toStdString());
    // Without a state word the work, error, toner and tray fields keep what they showed before.
    if (state.DeviceState.isEmpty()) {
        CLIENT_LOG_WARN("device state error");
        return;
    }

    // While the button shows the scanning text, the work line keeps it too, whatever the polled
    // state says. getScanErrorCode is what puts the button back.
    const bool scanning = ui->btnScan->text() == texts.strScanning;
    showWorkState(scanning ? texts.strScanning : stateText);

    // Holds trays 1 to 4 only; the fifth appears in the tray list further down.
    const TrayCurPages pages{
        QString::number(state.Tray1CurPages), QString::number(state.Tray2CurPages),
        QString::number(state.Tray3CurPages), QString::number(state.Tray4CurPages)};
    QString errors;
    // The interface language decides first, so GQ models get their own words only when it is
    // neither English nor Russian.
    if (strUiLanguage == IS_ENGLISH_SHOW) {
        errors = GetDeviceErrDescEn(pages, state.DeviceError, state.ServiceErr);
    } else if (strUiLanguage == IS_RUSSIAN_SHOW) {
        errors = GetDeviceErrDescRussian(pages, state.DeviceError, state.ServiceErr);
    } else {
        const QString name = vonnCommon::getDeviceName();
        CLIENT_LOG_WARN("device name is {}", name.toStdString());
        if (vonnCommon::checkIsRightDevice(strGqModels, name)) {
            CLIENT_LOG_WARN("gq devices show err info is");
            errors = GetDeviceErrDescJ958(pages, state.DeviceError, state.ServiceErr);
        } else {
            errors = GetDeviceErrDesc(pages, state.DeviceError, state.ServiceErr);
        }
    }
    CLIENT_LOG_WARN("error status is {}", errors.toStdString());
    ui->lineErrorStatus->setPalette(errors.isEmpty() ? paletteBlack : paletteRed);
    // Long word lists are read from their start.
    kozu::scanner::setTextShowingStart(*ui->lineErrorStatus, texts.strErrState + colon + errors);
    // Takes back the red that a lost device left; errors colour their own line only.
    ui->lineWorkStatus->setPalette(paletteBlack);

    const auto percent = [](int value) { return QString::number(value) + QLatin1Char('%'); };
    QString toner = texts.strTonerVolumn + QStringLiteral(": ");
    if (iDeviceType == 1) {
        toner += texts.strBlack + percent(state.BwTonerVolumn) + QLatin1Char(' ') + texts.strCyan +
                 percent(state.CTonerVolumn) + QLatin1Char(' ') + texts.strMagenta +
                 percent(state.MTonerVolumn) + QLatin1Char(' ') + texts.strYellow +
                 percent(state.YTonerVolumn);
    } else if (iDeviceType == 2) {
        toner += texts.strBlack + percent(state.BwTonerVolumn);
    } else {
        // Reached while no model message has set iDeviceType.
        toner += QStringLiteral("unkown");
    }
    kozu::scanner::setTextShowingStart(*ui->lineCartridgesStatus, toner);

    const int select = state.TraySelect;
    CLIENT_LOG_WARN("tray selcet {} Tray1 is:{} Tray2 is:{} Tray3 is:{} Tray4 is:{}", select,
                    (select & 0x1) != 0, (select & 0x2) != 0, (select & 0x4) != 0,
                    (select & 0x8) != 0);
    const QString paperNames[kTrayCount] = {
        GetSnmpPaperSizeName(state.Tray1PaperSize), GetSnmpPaperSizeName(state.Tray2PaperSize),
        GetSnmpPaperSizeName(state.Tray3PaperSize), GetSnmpPaperSizeName(state.Tray4PaperSize),
        GetSnmpPaperSizeName(state.Tray5PaperSize)};
    const int pageCounts[kTrayCount] = {state.Tray1CurPages, state.Tray2CurPages,
                                        state.Tray3CurPages, state.Tray4CurPages,
                                        state.Tray5CurPages};
    QString trays;
    for (int tray = 0; tray < kTrayCount; ++tray) {
        // Bit 0 stands for tray 1 and bit 4 for tray 5. A selection of 5 (binary 00101) lists
        // trays 1 and 3 and skips the rest.
        if ((select & (1 << tray)) == 0) {
            continue;
        }
        if (tray > 0) {
            trays += QLatin1Char('\n');
        }
        // A count of 0 or below reads as no paper; the paper type is named in either case.
        trays += texts.strPaperSize + QString::number(tray + 1) + colon +
                 (pageCounts[tray] < 1 ? texts.strPaperless : texts.strHasPaper) + texts.strType +
                 paperNames[tray];
    }
    // No bit of the five was set.
    if (trays.isEmpty()) {
        trays = texts.strPaperSize + colon + texts.strNone;
    }
    ui->teTrayStatus->setText(trays);
}

// Takes the client's words, which are already in the display language, and compares them with the
// window's own texts. Both must therefore come from the same language set.
void MainWindow::getScanErrorCode(QString deviceCode, QString errorCode) {
    CLIENT_LOG_INFO("get errcode _deviceCode is {} err msg is {}", deviceCode.toStdString(),
                    errorCode.toStdString());
    const stMainUiLanguageShow& texts = stLanguageShow;
    // A plain state report that arrives while a scan job runs (one queued
    // before polling stopped) leaves the scanning text: the cancel and the
    // close tell a running job by it.
    if (m_scanJobDepth == 0 || !errorCode.isEmpty() || deviceCode != texts.strRun) {
        // Skipped only if a job runs, no error came and the word is the run word. With a job
        // running and an error text present, the button returns to its scan text.
        ui->btnScan->setText(texts.strScan);
    }
    // A search, not a comparison, so a longer message with the disconnect word in it counts as a
    // loss as well.
    if (deviceCode.contains(texts.strDisconnect)) {
        CLIENT_LOG_WARN("device is discon return");
        // The status line tells of the loss before its box waits for an answer.
        showDeviceDisconnected();
        tellDeviceLoss(errorCode.isEmpty()
                           ? texts.strDeviceDisconnected
                           : errorCode + QLatin1Char(' ') + texts.strDeviceDisconnected);
        closeAfterDeviceLoss();
        return;
    }
    if (deviceCode == texts.strRun) {
        clearDeviceLoss();
    }
    if (!errorCode.isEmpty()) {
        stopScanProgress();
    }
    // Nothing to show as a state, but the button and the progress bar have been dealt with by now.
    if (deviceCode == texts.strNone) {
        return;
    }
    // Every word but the run word is shown in red, until the next full state turns the line black.
    QPalette palette = deviceCode == texts.strRun ? paletteBlack : paletteRed;
    ui->lineWorkStatus->setPalette(palette);
    showWorkState(deviceCode);
}
