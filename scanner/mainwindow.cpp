// The main window: construction, the second-stage set-up, the device info
// parse and the destructor.

#include "mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "draw/picThread.h"
#include "formshowpushscanret.h"
#include "kozuscanconst.h"
#include "look/clientresources.h"
#include "look/steadylayout.h"
#include "mainwindowgeometry.h"
#if KOZU_WINDOWS_BUILD
#include "portChoose/formportchoose.h"
#endif
#include "protocol/protocolclient.h"
#include "setting.h"
#include "ui_mainwindow.h"

namespace {

// The scan button's icon, in every skin.
const QString kScanIcon = QStringLiteral(":/ui/red/scanIcon.png");
constexpr int kScanIconSide = 26;

// Cancel attempts of a scan job: the start value, and the value for the USB
// connections.
constexpr int kCancelRetryLimit = 10;
constexpr int kUsbCancelRetryLimit = 3;

// Systems on which the window stays opaque: their window managers draw
// translucent frameless windows badly.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

// The push-scan link starts this long after the set-up, when the device and
// the ini ask for it.
constexpr int kTcpHeartInitDelayMs = 3000;

// How long a close during a scan waits for the scan task to end after asking
// it to stop: longer than one library exchange can block (40000 ms) plus a
// few polling steps.
constexpr int kCloseScanWaitMs = 45000;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui_MainWindow>()),
      m_closeScanWaitMs(kCloseScanWaitMs),
      m_picThread(std::make_unique<picThread>()),
      m_frameless(this) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    statusLineFont = ui->laVer->font();
    // The version line shows all its lines, also in the larger font of a
    // lost device.
    kozu::scanner::keepWrappedHeight(*ui->laVer);

    setUpFrame();

    ui->lineEditScanTime->hide();
    ui->btnSaveFile->hide();
    strUiLanguage = vonnCommon::getLanguageShow();
    ui->btnScan->setIcon(QIcon(kScanIcon));
    ui->btnScan->setIconSize(QSize(kScanIconSide, kScanIconSide));
    CLIENT_LOG_INFO("btn scan width is {} gb {}", ui->btnScan->width(), ui->groupBox_4->width());

    const int systemType = vonnCommon::getSystemType();
    if (systemType == kOsUnionTech) {
        CLIENT_LOG_WARN("uos not set WA_TranslucentBackground");
    } else if (systemType == kOsAstra) {
        CLIENT_LOG_WARN("Astra not set WA_TranslucentBackground");
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowFlags(Qt::FramelessWindowHint);

    applySkin();

    strGqModels = vonnCommon::getGq();
    ui->tableViewImages->setFocus(Qt::OtherFocusReason);
    CLIENT_LOG_INFO("ui qss set ok");
}

MainWindow::~MainWindow() {
    CLIENT_LOG_INFO("del MainWindow");
    m_ownParamEn.reset();
    m_ownParamCh.reset();
    pScanParamEn = nullptr;
    pScanParamCh = nullptr;
    delete pProgressTimer;
    releasePushScan();
    pProgressTimer = nullptr;

#if KOZU_WINDOWS_BUILD
    if (pPortChoose) {
        // The chooser outlives this window: it asks nothing of it any more.
        pPortChoose->setChangeGate({});
    }
#endif
    CLIENT_LOG_INFO("start detory thread");
    stopPictureWorker();
    stopOcrWorker();

    if (!vonnCommon::isNeedLogs()) {
        const QString logPath = vonnCommon::getLogPath();
        if (!logPath.isEmpty() && QFile::exists(logPath)) {
            QFile::remove(logPath);
        }
    }
    CLIENT_LOG_INFO("exit MainWindow");
}

bool MainWindow::init(QString const& deviceInfo) {
    strDeviceMac.clear();
    strShortName.clear();

    placeOnScreen();

    iCacelScanMaxCount = kCancelRetryLimit;
    iCacelScanCount = 0;
    bUsbNotifyRegistered = false;

    checkConnectType(deviceInfo);

    if (strConnectType == WIN_USB_CONNECT) {
        registerUsbDevice();
        iCacelScanMaxCount = kUsbCancelRetryLimit;
    } else if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        registerLinuxUsbDevice();
        iCacelScanMaxCount = kUsbCancelRetryLimit;
    }

    // Start values of the scan job's state.
    isPushScanOn = false;
    bHaveScanParam = false;
    rectCut = QRect();
    sizeCutView = QSize();
    stPicInfos.bDate = true;
    stPicInfos.bTime = true;
    stPicInfos.bPicNum = true;

    ui->btnReset->hide();
    ui->labeLight->hide();
    ui->labelSharpness->hide();
    ui->hSliderLight->hide();
    ui->hSliderSharpness->hide();
#if KOZU_WINDOWS_BUILD
    ui->btnOfd->hide();
    ui->btnOcr->hide();
#else
    // This build has no connection chooser.
    ui->btnPort->hide();
#endif

    initLanguageShow();
    setUpEffectActions();
    strAppDir = QCoreApplication::applicationDirPath();

    m_ownParamEn = std::make_unique<KozuScannerParam>();
    m_ownParamCh = std::make_unique<KozuScannerParam>();
    pScanParamEn = m_ownParamEn.get();
    pScanParamCh = m_ownParamCh.get();

    const QString cfgPath = vonnCommon::getCfgFilePath();
    const QString scanSetPath = vonnCommon::getScanSetParFilePath();

    if (!initIniCfg(cfgPath)) {
        return false;
    }

    CLIENT_LOG_INFO("protocol init");
    pProtocolClient = protocolClient::getInstance(strDeviceInfo);
    connectProtocolClient();

    pProgressTimer = new QTimer(this);
    connect(pProgressTimer, &QTimer::timeout, this, &MainWindow::stepOne);

    setUpOcrWorker();
    startPictureWorker();

    CLIENT_LOG_INFO("set ui init");
    pSetting = setting::getInstanceEx();
    connectSettingsBeforeLoad();

    if (!initIniScanSetCfg(scanSetPath)) {
        return false;
    }

    if (!pSetting->init(strOutPutPath, strDeviceInfo)) {
        return false;
    }

    connectSettingsAfterLoad();

    for (QPalette* palette : {&paletteRed, &paletteBlack}) {
        const QColor colour = palette == &paletteRed ? QColor(Qt::red) : QColor(Qt::black);
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette->setColor(group, QPalette::Text, colour);
            // Labels draw with the window-text colour.
            palette->setColor(group, QPalette::WindowText, colour);
        }
    }
    initPictureArea();

    showStatusLine(!deviceInfo.isEmpty());
    // A scan's start and end change the scan button's text: its column keeps
    // the width of the widest of them, so the columns do not move.
    kozu::scanner::holdWidthForTexts(
        *ui->btnScan,
        {stLanguageShow.strScan, stLanguageShow.strScanning, stLanguageShow.strScanEnd});

    pInitTcpHeartTimer = new QTimer(this);
    connect(pInitTcpHeartTimer, &QTimer::timeout, this, &MainWindow::slotInitTcpHeart);
    pInitTcpHeartTimer->start(kTcpHeartInitDelayMs);

    if (!deviceInfo.isEmpty()) {
        // Hidden until a pushed file arrives. A device chosen later in the
        // connection chooser gets one then.
        pFormShowPushScanRet = new formShowPushScanRet(nullptr);
    }

#if KOZU_WINDOWS_BUILD
    setUpPortChooser();
#else
    pDpi1200Timer = new QTimer(this);
    connect(pDpi1200Timer, &QTimer::timeout, this, &MainWindow::slotSaveDpi1200Pic);
#endif

    CLIENT_LOG_WARN("main ui init finish");
    return true;
}

void MainWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    rectScreen = screen ? screen->availableGeometry() : QRect();
    const QSize screenSize = rectScreen.size();
    CLIENT_LOG_INFO("ui width is {} height is {}", width(), height());
    vonnCommon::setPcWidth(screenSize.width());
    vonnCommon::setPcHeight(screenSize.height());
    CLIENT_LOG_INFO("pc width is {} height is {}", screenSize.width(), screenSize.height());

    // Every window is fitted to the screen, also one larger than it.
    CLIENT_LOG_INFO("main ui scal x is {} y is {}", kozu::scanner::kMainWidthShare,
                    kozu::scanner::kMainHeightShare);
    const QSize target = kozu::scanner::mainWindowTargetSize(screenSize);
    resize(target);
    CLIENT_LOG_INFO("main ui resize ui width is {} height is {}", target.width(), target.height());
    move(kozu::scanner::mainWindowPosition(size(), screenSize));
}

QString MainWindow::withoutNamePrefix(const QString& name, bool* stripped) {
    if (stripped != nullptr) {
        *stripped = false;
    }
    if (!name.contains(QLatin1Char('.'))) {
        return name;
    }
    CLIENT_LOG_INFO("remove name pre");
    const QStringList parts = name.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        return name;
    }
    if (stripped != nullptr) {
        *stripped = true;
    }
    return parts.at(1);
}

QString MainWindow::statusLineText(const QString& name, const QString& serverVersion) const {
    return QStringLiteral("%1 %2 %3 %4:%5 %6:%7")
        .arg(strConnectType, name, strDeviceIp, stLanguageShow.strClientVersion, strVersion,
             stLanguageShow.strServiceVersion, serverVersion);
}

void MainWindow::showStatusLine(bool hasDevice) {
    strShortName.clear();
    QString name = vonnCommon::getDeviceName();
    CLIENT_LOG_INFO("name is {}", name.toStdString());
    bool stripped = false;
    name = withoutNamePrefix(name, &stripped);
    if (stripped) {
        strShortName = name;
        CLIENT_LOG_INFO("device name no pri is {}", name.toStdString());
    }
    const QString server = vonnCommon::getServerVersion();
    CLIENT_LOG_INFO("get init result set info show in left statusBar client {} ser {}",
                    strVersion.toStdString(), server.toStdString());
    const QString statusText = statusLineText(name, server);
#if KOZU_WINDOWS_BUILD
    ui->laVer->setText(statusText);
    if (!hasDevice) {
        CLIENT_LOG_WARN("device not connect show tips");
        ui->laVer->setPalette(paletteRed);
        ui->laVer->setText(stLanguageShow.strDeviceNotConnected);
    }
#else
    Q_UNUSED(hasDevice)
    ui->laVer->setText(statusText);
    if (!pStatusTextLabel) {
        pStatusTextLabel = std::make_unique<QLabel>();
    }
    pStatusTextLabel->setText(statusText);
#endif

    // Puts the form's texts into the language; the status line is empty
    // afterwards until the device reports its type.
    initUiShow();

#if KOZU_WINDOWS_BUILD
    if (!hasDevice) {
        CLIENT_LOG_WARN("device not connect show tips");
        ui->btnCancelScan->hide();
        ui->laVer->setPalette(paletteRed);
        ui->laVer->setText(statusText + QLatin1Char(' ') + stLanguageShow.strDeviceNotConnected);
    }
#endif
}

void MainWindow::checkConnectType(QString deviceInfo) {
    CLIENT_LOG_INFO("check connect type");
    const QStringList parts = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (parts.size() < 3) {
        CLIENT_LOG_WARN("device info empty return");
        return;
    }
    strConnectType = parts.at(0);
    const QString name = parts.at(1);
    CLIENT_LOG_INFO("connect type is {} info:{}", strConnectType.toStdString(), name.toStdString());

    if (strConnectType == NET_CONNECT) {
        strDeviceIp = parts.at(2);
        const int lastDot = name.lastIndexOf(QLatin1Char('.'));
        strDeviceMac = lastDot < 0 ? name : name.mid(lastDot + 1);
        vonnCommon::setDeviceDstMac(strDeviceMac);
        const QString model = lastDot < 0 ? name : name.left(lastDot);
        strDeviceInfo = parts.at(0) + QLatin1Char(';') + model + QLatin1Char(';') + parts.at(2);
        ui->btnCancelScan->setVisible(
            !vonnCommon::checkIsRightDevice(vonnCommon::getTavik(), model));
        return;
    }

    strDeviceInfo = deviceInfo;
    QStringList ids;
    if (strConnectType == LINUX_USB_CONNECT || strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        // "VID_206D&PID_0275"
        ids = parts.at(2).split(QLatin1Char('&'));
    } else {
        // A device path: the interface prefix, "usb#vid_206d&pid_0295#", ...
        const QStringList pieces = strDeviceInfo.split(QLatin1Char('#'));
        if (pieces.size() > 1) {
            ids = pieces.at(1).split(QLatin1Char('&'));
        }
    }
    strUsbVid = ids.size() > 0 ? ids.at(0).right(4).toUpper() : QString();
    strUsbPid = ids.size() > 1 ? ids.at(1).right(4).toUpper() : QString();
    ui->btnCancelScan->setVisible(!vonnCommon::getTavikUsb().contains(strUsbPid));
}
