// The identity-card scan of the Windows flavour: the mode switch, the tips
// before each side of the card, the second job for the back, and the join
// of the two pages into one picture, enlarged at 600 and 1200 dpi with the
// image tool in the program folder (the user is told when that could not be
// done).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formscantips.h"
#include "kozumfpscannaming.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "picturelist.h"
#include "protocol/enlargenotice.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"
#include "ui_mainwindow.h"

#if KOZU_WINDOWS_BUILD

namespace {

// Step of the wait for the user's confirmation of the tips.
constexpr int kTipsWaitStepMs = 300;

// The joined picture: JPEG at this quality, and the enlargements.
constexpr int kJoinedJpegQuality = 50;
constexpr int kResolution600 = 600;
constexpr int kResolution1200 = 1200;
const QString kScale600 = QStringLiteral("200%");
const QString kScale1200 = QStringLiteral("300%");
const QString kEnlargedQuality = QStringLiteral("50%");
const QString kTempResizeName = QStringLiteral("temp-resize.jpeg");
// Highest "(n)" tried for a joined file whose name is taken.
constexpr int kMaxJoinedNameSuffix = 9999;

// "<folder>/<base>_idScan.<suffix>" of the back page, or its first free
// "(n)" form: an earlier card's file is never replaced.
QString joinedPathFor(const QString& folder, const QString& back) {
    const QString name = QFileInfo(back).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString wanted =
        base + QStringLiteral("_idScan.") + kozu::scanner::postscan::suffixOf(back);
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(wanted))) {
        return dir.filePath(wanted);
    }
    for (int n = 2; n <= kMaxJoinedNameSuffix; ++n) {
        const QString candidate = dir.filePath(kozu::scannaming::withSuffix(wanted, n));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return QString();
}

// Copies `source` over `target` as one step: the target keeps its content
// unless the whole copy reached the disk.
bool replaceFileWith(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    constexpr qint64 kChunk = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

}  // namespace

// --- The mode and the tips ----------------------------------------------------------

void MainWindow::slotIDScan(bool bIdScan) {
    bIDScan = bIdScan;
    iIDScanType = bIdScan ? 1 : 0;
    vonnCommon::setIsIDScan(bIdScan ? QStringLiteral("yes") : QStringLiteral("no"));
    CLIENT_LOG_INFO("id scan is {}", bIdScan);
}

void MainWindow::slotIDScanUiExit(bool bScan) {
    isIDScanTipsExit = bScan;
    CLIENT_LOG_INFO("id scan tips exit {}", bScan);
}

void MainWindow::slotIDScanTipsClosed() {
    CLIENT_LOG_INFO("id scan tips closed, the card is given up");
    m_idScanGivenUp = true;
}

void MainWindow::connectIdScanTips() {
    if (pFormScanTips != nullptr) {
        return;
    }
    pFormScanTips = formScanTips::getInstance();
    connect(pFormScanTips, &formScanTips::sigSendScanTips, this, &MainWindow::slotIDScanUiExit,
            Qt::UniqueConnection);
    connect(pFormScanTips, &formScanTips::sigScanTipsClosed, this,
            &MainWindow::slotIDScanTipsClosed, Qt::UniqueConnection);
    connect(this, &MainWindow::sigIDScanDoSencondScan, this, &MainWindow::slotIDScanDoSencondScan,
            Qt::UniqueConnection);
}

bool MainWindow::waitForIdScanTips(const QString& text) {
    m_idScanGivenUp = false;
    isIDScanTipsExit = false;
    pFormScanTips->setTipsText(text);
    // The tips belong to this window: kept above it, so that the waiting
    // window never hides them. They are centred on it when they first show
    // for it and keep the place the user gives them afterwards.
    if (!kozu::scanner::isOwnedBy(pFormScanTips, this)) {
        kozu::scanner::ownBox(pFormScanTips, this);
    }
    pFormScanTips->show();
    pFormScanTips->raise();
    m_idScanTipsWaiting = true;
    while (!isIDScanTipsExit && !m_idScanGivenUp && !m_windowClosing) {
        vonnCommon::kozuSleepMs(kTipsWaitStepMs);
    }
    m_idScanTipsWaiting = false;
    const bool confirmed = isIDScanTipsExit && !m_idScanGivenUp && !m_windowClosing;
    if (!confirmed && m_windowClosing) {
        // The window has gone: the tips go as a window the user closed, so
        // that the program ends when no window is left.
        pFormScanTips->close();
    } else if (!confirmed) {
        pFormScanTips->hide();
    }
    m_idScanGivenUp = false;
    return confirmed;
}

bool MainWindow::idScanFrontStep() {
    CLIENT_LOG_INFO("id scan type is {}", iIDScanType);
    if (iIDScanType != 1) {
        return true;
    }
    connectIdScanTips();
    const bool confirmed = waitForIdScanTips(stLanguageShow.strIdCardFront);
    isIDScanTipsExit = false;
    if (!confirmed) {
        CLIENT_LOG_INFO("id scan front side given up");
        return false;
    }
    iIDScanType = 2;
    return true;
}

void MainWindow::restoreAfterIdScanGivenUp() {
    pScanParamEn->FileName = strLastFileName;
    emit sigSetUiIDScanEnabled(true);
    if (!ui->lineWorkStatus->text().contains(stLanguageShow.strDisconnect)) {
        showWorkState(stLanguageShow.strIdle);
    }
    stopScanProgress();
    endScanJob();
    if (pProtocolClient && !m_windowClosing) {
        // No job ran: the status polling stopped for it starts again.
        pProtocolClient->scanFailRetWithThreadRestart(true, false);
    }
}

void MainWindow::slotIDScanDoSencondScan() {
    CLIENT_LOG_INFO("id scan prepare the second side");
    if (iIDScanType != 2) {
        return;
    }
    connectIdScanTips();
    m_idScanBackGivenUp = false;
    iIDScanType = 3;
    const bool confirmed = waitForIdScanTips(stLanguageShow.strIdCardBack);
    isIDScanTipsExit = false;
    if (!confirmed) {
        CLIENT_LOG_INFO("id scan back side given up");
        m_idScanBackGivenUp = true;  // read by the front job's result handling
        if (iIDScanType == 3) {
            iIDScanType = 1;
        }
        return;
    }
    startScanTimer();
}

// --- The join -------------------------------------------------------------------------

bool MainWindow::idScanjpgCovert() {
    CLIENT_LOG_INFO("start id scan convert");
    const QVector<QString> pages = vonnCommon::getScanJpgFiles();
    const int n = pages.size();
    CLIENT_LOG_INFO("vec size is {}", n);
    if (n < 2) {
        CLIENT_LOG_INFO("vec size less 2 return");
        return false;
    }
    const QString front = pages.at(n - 2);
    const QString back = pages.at(n - 1);
    const QString joined = joinedPathFor(strOutPutPath, back);
    CLIENT_LOG_INFO("id scan new file name is {}", joined.toStdString());

    // Both pages or nothing: a page that does not load leaves the pages and
    // the lists as they are.
    const QImage frontPage(front);
    const QImage backPage(back);
    if (frontPage.isNull() || backPage.isNull() || joined.isEmpty()) {
        CLIENT_LOG_WARN("id scan page not loaded, front {} back {}", !frontPage.isNull(),
                        !backPage.isNull());
        return false;
    }

    const int backHalf = backPage.height() / 2;
    QImage canvas(backPage.width(), backPage.height(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0),
                          frontPage.copy(0, 0, frontPage.width(), frontPage.height() / 2));
        painter.drawImage(QPoint(0, backHalf), backPage.copy(0, 0, backPage.width(), backHalf));
    }
    const bool written =
        kozu::scanner::pictures::savePictureFile(joined, canvas, "jpeg", kJoinedJpegQuality);
    CLIENT_LOG_INFO("id scan get new file {}", written);
    CLIENT_LOG_INFO("id scan file full path is {}", joined.toStdString());
    if (!written) {
        CLIENT_LOG_WARN("id scan resize {} dpi fail", pScanParamEn->Resolution);
        return false;
    }

    const int resolution = pScanParamEn->Resolution;
    bool enlarged = true;
    if (resolution == kResolution600) {
        enlarged = resizePic(joined, kScale600);
        if (enlarged) {
            CLIENT_LOG_INFO("600 dpi resize sucees");
        } else {
            CLIENT_LOG_WARN("600 dpi resize fail use ori pic");
        }
    } else if (resolution == kResolution1200) {
        enlarged = resizePic(joined, kScale1200);
        if (enlarged) {
            CLIENT_LOG_INFO("1200 dpi resize sucees");
        } else {
            CLIENT_LOG_WARN("1200 dpi resize fail use ori pic");
        }
    }
    if (!enlarged) {
        // Told once the joined picture is shown; a missing tool is named.
        const QString program = kozu::scanner::postscan::imageToolOr(m_imageTool);
        const QString missing = QFileInfo(program).isFile() ? QString() : program;
        addScanNotice(kozu::scanner::idCardNotEnlargedNotice(
            kozu::scanner::textLanguageFor(strUiLanguage), missing));
    }

    if (!QFileInfo(joined).isFile()) {
        CLIENT_LOG_WARN("id scan resize {} dpi fail", resolution);
        return false;
    }
    CLIENT_LOG_INFO("id scan do clear src pic");
    vonnCommon::clearVecFiles({back, front});
    vecOutFilePaths = {joined};
    vonnCommon::saveIDScanFilePath(joined);
    emit sigSetScanCounts(pScanParamEn->FileFormat, false);
    return true;
}

bool MainWindow::resizePic(QString path, QString scale) {
    namespace postscan = kozu::scanner::postscan;
    const QString program = kozu::scanner::postscan::imageToolOr(m_imageTool);
    const QString work = postscan::conversionFolder();
    if (!vonnCommon::coverFileToPath({path}, work, true)) {
        CLIENT_LOG_WARN("id scan work copy of {} not made", path.toStdString());
        return false;
    }
    const QString suffix = postscan::suffixOf(path);
    if (suffix != QLatin1String("jpeg") && suffix != QLatin1String("jpg")) {
        CLIENT_LOG_WARN("not do");
        return false;
    }
    const QString workCopy = work + postscan::fileNameOf(path);
    const QString output = work + kTempResizeName;
    CLIENT_LOG_INFO("id scan tmp file name is {}", workCopy.toStdString());
    if (!QFileInfo(program).isFile()) {
        CLIENT_LOG_WARN("not find exe Magick {}", program.toStdString());
        return false;
    }
    const QStringList arguments{
        workCopy, QStringLiteral("-resize"), scale, QStringLiteral("-quality"), kEnlargedQuality,
        output};
    CLIENT_LOG_WARN("dstPicPath str is {}", output.toStdString());
    CLIENT_LOG_WARN("magick cmd str is {} {}", program.toStdString(),
                    arguments.join(QLatin1Char(' ')).toStdString());
    const postscan::ProgramRun run =
        postscan::runProgram(program, arguments, m_imageToolWaitMs, m_imageToolWaitMs);
    CLIENT_LOG_WARN("magick.exe do ret {}",
                    QString::fromLocal8Bit(run.output).toUpper().toStdString());
    // Only a run that ended with 0 and left its output counts.
    if (!run.succeeded() || !QFileInfo(output).isFile() || QFileInfo(output).size() == 0) {
        CLIENT_LOG_WARN("resize fail in create {} (started {} ended {} exit {})",
                        output.toStdString(), run.started, run.finished, run.exitCode);
        return false;
    }
    CLIENT_LOG_INFO("do copy reize file from tmp path");
    if (!replaceFileWith(output, path)) {
        CLIENT_LOG_WARN("copy of the enlarged file over {} failed", path.toStdString());
        return false;
    }
    return true;
}

#endif
