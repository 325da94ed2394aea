// The client program's start-up: single instance, font, the main ini's
// switches, logging, the first device search and the main window.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "protocol/appconfig.h"
#include "qttranslations.h"
#include "searchdeviceini.h"
#include "singleapplication.h"
#include "startupdecision.h"
#include "startuplog.h"
#include "startupsearch.h"

namespace {

// Three of these codes share the value 1, so a calling script can tell only the failed window
// init, 3, from the others.
constexpr int kExitMissingIni = 1;
constexpr int kExitCancelled = 1;
constexpr int kExitInitFailed = 3;
constexpr int kExitNoDisplay = 1;

// Whether the windowing system Qt will use has a display to show windows
// on. Without one Qt ends the process with a message about reinstalling.
bool haveDisplay() {
    // An unset and an empty variable both read as empty here and are treated like xcb. Matching by
    // prefix also accepts a name with something after it, such as "wayland-egl" below.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    }
    if (platform.startsWith("wayland")) {
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }
    // Other platform names, such as "offscreen", depend on neither variable and pass.
    return true;
}

// Either answer ends this second process, since main returns 0 right after the call. Yes stops the
// running client but does not start a new one in its place.
bool answerRunningInstance(SingleApplication& app, const QString& locale) {
    const QString question = locale == QLatin1String("zh_CN")
                                 ? QStringLiteral("扫描客户端正在运行、是否关闭?")
                                 : QStringLiteral("scan client is already run do kill?");
    const auto answer =
        QMessageBox::information(nullptr, QStringLiteral("warn"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // Only the file name is passed, without its folder: /opt/scan/scanner becomes "scanner".
        app.KillProcess(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kozu::scanner::quietTerminal();
    // Has to come before the application object, whose construction already connects to the
    // display. No message box is possible yet, so the hint goes to stderr.
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "The scanner client needs a display for its windows, and DISPLAY is not "
                     "set.\nRun it on a desktop, or under a virtual X server, for example:\n"
                     "  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "scanner");
        return kExitNoDisplay;
    }
    // The ini has not been read at this point, so the system's locale, such as "zh_CN", picks the
    // language of the question to the user.
    const QString locale = QLocale::system().name();
    SingleApplication app(argc, argv);
    if (app.isRunning()) {
        answerRunningInstance(app, locale);
        return 0;
    }
    kozu::scanner::applyClientFont();

    // applicationDirPath() needs the application object to exist, so this cannot move above it.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString iniPath = folder + QLatin1Char('/') + kozuScanConfig;
    spdlog::info("ini path is {}", iniPath.toStdString());
    AppConfig ini(iniPath);
    if (!ini.iniConfInit(true, false)) {
        QMessageBox::information(nullptr, QStringLiteral("warn"),
                                 QStringLiteral("not find config file ") + iniPath,
                                 QMessageBox::Ok);
        return kExitMissingIni;
    }
    vonnCommon::setCfgFilePath(iniPath);
    vonnCommon::setScanSetParFilePath(folder + QLatin1Char('/') + scanSetDefCfg);

    const kozu::scanner::DisplayKeys display = kozu::scanner::readDisplayKeys(ini);
    spdlog::info("strLogManage is  {}", display.logManage.toStdString());
    // Upper-casing first makes "yes", "Yes" and "YES" equal; other text, an empty value included,
    // counts as no.
    const bool logInTemp = display.logInTemp.toUpper() == QLatin1String("YES");
    kozu::scanner::storeDisplayKeys(display);
    spdlog::info("strLanguage is  {}", display.language.toStdString());

    // The four keys below are read inside this group, so endGroup() must stay after the last of
    // them. Their text is handed on unchanged, not turned into a bool.
    ini.beginGroup(QStringLiteral("Show"));
    const QString cfgTemp =
        ini.ReadConfig(QStringLiteral("CfgFileUseSysTempPath"), QStringLiteral("no"));
    const QString showJpg = ini.ReadConfig(QStringLiteral("AutoShowJpg"), QStringLiteral("no"));
    const QString showPdf = ini.ReadConfig(QStringLiteral("AutoShowPdf"), QStringLiteral("no"));
    const QString dpi1200 = ini.ReadConfig(QStringLiteral("Dpi1200"), QStringLiteral("no"));
    ini.endGroup();
    vonnCommon::setCfgUse(cfgTemp);
    vonnCommon::setAutoShowJpg(showJpg);
    vonnCommon::setAutoShowPdf(showPdf);
    vonnCommon::setIsSuportDpi1200(dpi1200);

    // The log's place depends on the ini's switches, so logging is set up only after they are
    // read. Messages above this point go straight to spdlog, those below through CLIENT_LOG_INFO.
    const kozu::scanner::ClientLogPlace place = kozu::scanner::clientLogPlace(folder, logInTemp);
    kozu::scanner::setUpClientLogging(display.logManage, place);
    // Qt's own dialogs (file and folder choosers) speak the client's language.
    kozu::scanner::installQtTranslation(display.language);
    CLIENT_LOG_INFO("\n\n");
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("scanner version {}", strVersion.toStdString());
#else
    CLIENT_LOG_INFO("kozuscanner {}", strVersion.toStdString());
#endif
    CLIENT_LOG_INFO("log name is {}", place.name.toStdString());
    CLIENT_LOG_INFO("log path is {}", place.path.toStdString());
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("locale is {}", locale.toStdString());
#endif
    // The last part of the home path stands in for the user name: /home/scan logs "scan".
    CLIENT_LOG_INFO("user name:  {}", QDir(QDir::homePath()).dirName().toStdString());
    CLIENT_LOG_INFO("pc name: {}", QHostInfo::localHostName().toStdString());

    QString deviceInfo;
    // The search fills deviceInfo through the reference, and window.init() takes it below, so the
    // search has to finish before the main window is built.
    const kozu::scanner::StartupStep step = kozu::scanner::firstSearch(deviceInfo);
    if (step == kozu::scanner::StartupStep::Exit) {
        return kExitCancelled;
    }
    if (step == kozu::scanner::StartupStep::EventLoopOnly) {
        // Here the event loop runs without a MainWindow, until something else quits it.
        return app.exec();
    }
    MainWindow window;
    // init() runs before show(), so a failure returns 3 without this function having shown the
    // window.
    if (!window.init(deviceInfo)) {
        return kExitInitFailed;
    }
    window.show();
    return app.exec();
}
