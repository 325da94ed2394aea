// The main window's settings in the main ini: read once at the set-up; the
// output folder chosen with its button and written back.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "common/clientlog.h"
#include "common/switchtext.h"
#include "common/vonncommon.h"
#include "kozumfpscanstore.h"
#include "mainwindow.h"
#include "protocol/appconfig.h"
#include "protocol/deviceerrortexts.h"
#include "protocol/scanfailure.h"
#include "ui_mainwindow.h"

namespace {

// A help line for people who edit the ini by hand, written with every output
// folder change.
const char16_t* const kInfosLine = u"# pk8 pv8是多功能一体机--> skarn 是单扫模板--> pj6 是多扫模板";

// The writability probe's file in the chosen folder; when a file of that name
// is there already, a fresh name of this pattern is used instead.
const QString kProbeName = QStringLiteral("test.txt");
const QString kProbePattern = QStringLiteral("test_XXXXXX.txt");

bool isNoText(const QString& text) {
    return text.toUpper() == QLatin1String("NO");
}

// Whether a file can be created in `folder`; the probe file is removed again
// and an existing file of the probe's name is never touched.
bool canWriteInto(const QString& folder) {
    QFile probe(QDir(folder).filePath(kProbeName));
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        probe.close();
        probe.remove();
        return true;
    }
    if (!probe.exists()) {
        return false;
    }
    QTemporaryFile other(QDir(folder).filePath(kProbePattern));
    return other.open();  // removed when it goes
}

// Why `folder` cannot take the files of a scan: its own problem, or, for a
// folder that could not be made, that of the nearest folder above it that
// is there.
KozuMfpFolderProblem outputFolderKind(const QString& folder) {
    if (folder.isEmpty()) {
        return KozuMfpFolderMissing;
    }
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            return KozuMfpFolderMissing;
        }
        path = parent;
    }
    const KozuMfpFolderProblem kind = kozu::outputFolderProblem(path).kind;
    return kind == KozuMfpFolderOk ? KozuMfpFolderNotWritable : kind;
}

}  // namespace

bool MainWindow::initIniCfg(QString cfgPath) {
    strOutPutPath = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    CLIENT_LOG_INFO("desktop_path is {} ", strOutPutPath.toStdString());
    vonnCommon::setCfgFilePath(cfgPath);

    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strTip,
                        stLanguageShow.strOpen + QLatin1Char(' ') + cfgPath + QLatin1Char(' ') +
                            stLanguageShow.strFail,
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }

    config.beginGroup(QStringLiteral("Log"));
    const QString outPutPath = config.ReadConfig(QStringLiteral("OutPutPath"), QString());
    config.endGroup();

    config.beginGroup(QStringLiteral("Test"));
    strTestMode = config.ReadConfig(QStringLiteral("IsTestModel"), QStringLiteral("No"));
    strTestCfgName =
        config.ReadConfig(QStringLiteral("TestModelCfgName"), QStringLiteral("config.json"));
    strTestOutPicName =
        config.ReadConfig(QStringLiteral("TestOutPicName"), QStringLiteral("scanTestOut.jpg"));
    config.endGroup();
    vonnCommon::setDeviceTestMode(strTestMode);

    config.beginGroup(QStringLiteral("Sleep"));
    const QString fakeSleep = config.ReadConfig(QStringLiteral("IsFakeSleep"), QString());
    config.endGroup();
    CLIENT_LOG_INFO("device sleep mode is {}", fakeSleep.toStdString());
    vonnCommon::setDeviceSleepState(fakeSleep);

    config.beginGroup(QStringLiteral("Ocr"));
    if (isNoText(config.ReadConfig(QStringLiteral("isNeedOcr"), QString()))) {
        ui->btnOcr->hide();
    }
    config.endGroup();

    if (!outPutPath.isEmpty() && QFileInfo(outPutPath).isDir()) {
        strOutPutPath = outPutPath;
    } else {
        CLIENT_LOG_INFO("use desktop path");
    }
    ui->textEditPicPath->setText(strOutPutPath);

    config.beginGroup(QStringLiteral("PushScan"));
    strOpenPushScan = config.ReadConfig(QStringLiteral("OpenPushScan"), QString());
    config.endGroup();
    isPushScanOn = false;

#if KOZU_WINDOWS_BUILD
    config.beginGroup(QStringLiteral("IDScan"));
    const QString idScanShow =
        config.ReadConfig(QStringLiteral("IDScanShow"), QStringLiteral("no"));
    const QString openIdScan =
        config.ReadConfig(QStringLiteral("OpenIDScan"), QStringLiteral("no"));
    config.endGroup();
    CLIENT_LOG_INFO("IDScanShow is {} OpenIDScan is {}", idScanShow.toStdString(),
                    openIdScan.toStdString());
    if (kozu::scanner::isYesText(idScanShow)) {
        vonnCommon::setIsIDScan(openIdScan);
        if (kozu::scanner::isYesText(openIdScan)) {
            bIDScan = true;
            // The stored mode is on from the start, as the settings dialog
            // shows it.
            iIDScanType = 1;
        }
    } else {
        CLIENT_LOG_WARN("id scan not show");
    }

    config.beginGroup(QStringLiteral("Devices"));
    const QString portUiShow = config.ReadConfig(QStringLiteral("portUiShow"), QString());
    strPortUiMode = config.ReadConfig(QStringLiteral("deviceType"), QString());
    if (isNoText(portUiShow)) {
        ui->btnPort->hide();
        CLIENT_LOG_WARN("not use port ui");
        config.WriteConfig(QStringLiteral("deviceType"), QStringLiteral("autoIp"));
    }
    config.endGroup();
#endif
    return true;
}

bool MainWindow::makeOutputFolderReady() {
    const QString folder = strOutPutPath;
    if (!folder.isEmpty() && QDir().mkpath(folder) && canWriteInto(folder)) {
        return true;
    }
    CLIENT_LOG_WARN("output folder {} cannot be made or written", folder.toStdString());
    // The folder once, with why it cannot be used.
    const QString named = kozu::scanner::folderWithProblemText(
        QDir::toNativeSeparators(folder), outputFolderKind(folder),
        kozu::scanner::textLanguageFor(strUiLanguage));
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strTip,
                    stLanguageShow.strOutputFolderUnusable + QLatin1Char('\n') + named,
                    QMessageBox::Ok, this);
    box.exec();
    return false;
}

void MainWindow::on_btnPicPath_clicked() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, stLanguageShow.strSelectFolder, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
    useOutputFolder(folder);
}

void MainWindow::useOutputFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return;  // the dialog was cancelled
    }
    if (!canWriteInto(folder)) {
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strMessage,
                        folder + QLatin1Char(' ') + stLanguageShow.strNoWritePermission,
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    CLIENT_LOG_INFO("{} is writeable", folder.toStdString());
    ui->textEditPicPath->setText(folder);
    strOutPutPath = folder;

    const QString cfgPath = vonnCommon::getCfgFilePath();
    CLIENT_LOG_INFO("set output path is {}", cfgPath.toStdString());
    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        return;  // used for this run, not remembered
    }
    config.beginGroup(QStringLiteral("Log"));
    config.WriteConfig(QStringLiteral("OutPutPath"), folder);
    config.endGroup();
    config.beginGroup(QStringLiteral("Infos"));
    config.WriteConfig(QStringLiteral("info"), QString::fromUtf16(kInfosLine));
    config.endGroup();
}
