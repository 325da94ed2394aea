// The conversions after a scan that run outside programs: the 1200 dpi
// output through ImageMagick (Windows build), the JPEG pages of a PDF
// through Ghostscript and pdfinfo (Linux build), and the removal of the
// sources of a finished conversion. Each source is removed only after every
// output it was turned into is on disk; a conversion that cannot finish
// leaves the sources in place and names them as the result.
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <memory>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "picConvert/filebeside.h"
#include "protocol/enlargenotice.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"

namespace ps = kozu::scanner::postscan;
namespace pc = kozu::scanner::picconvert;

namespace {

// Every path names a file with something in it.
bool allWritten(const QVector<QString>& files) {
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || info.size() <= 0) {
            return false;
        }
    }
    return !files.isEmpty();
}

// A file that starts as a PDF file does.
bool isPdfFile(const QString& path) {
    static const QByteArray kPdfMagic = QByteArrayLiteral("%PDF-");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kPdfMagic.size()) == kPdfMagic;
}

QString commandText(const QString& program, const QStringList& arguments) {
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

ps::ProgramRun runMagick(const QString& program, const QStringList& arguments, int finishWaitMs) {
    return ps::runProgram(program, arguments, ps::kProgramStartWaitMs,
                          finishWaitMs > 0 ? finishWaitMs : ps::kMagickFinishWaitMs);
}

}  // namespace

bool protocolClient::bDoCovert1200DpiPic(const QVector<QString>& files, QString dstPath,
                                         QString fileFormat, QVector<QString>& outFiles) {
    if (files.isEmpty()) {
        return false;
    }
    // Whatever goes wrong, the received 600 dpi files stay and are shown.
    outFiles = files;

    const QString folder = ps::conversionFolder();
    const bool copied = vonnCommon::coverFileToPath(files, folder, true);
    const QString first = files.first();
    const QString base = ps::basePathOf(first);
    CLIENT_LOG_INFO("file no subfix is {}", base.toStdString());
    const ps::Magick1200Plan plan = ps::magick1200PlanFor(fileFormat, first, folder, dstPath);

    // The device sent JPEG pages for every format; where a TIFF or a PDF was
    // to be made of them, those JPEG pages are what the user keeps.
    const kozu::scanner::KeptPages kept = plan.kind == ps::Magick1200Kind::Jpeg
                                              ? kozu::scanner::KeptPages::AsAsked
                                              : kozu::scanner::KeptPages::DeviceJpeg;
    const QString program = ps::imageToolOr(imageTool.get());
    if (!QFileInfo(program).isFile()) {
        CLIENT_LOG_WARN("not find exe Magick {}", program.toStdString());
        tell1200DpiNotMade(program, kept);
        return false;
    }
    QVector<QString> copies;
    for (const QString& file : files) {
        copies.append(folder + ps::fileNameOf(file));
    }
    if (!copied || !allWritten(copies)) {
        CLIENT_LOG_WARN("copy to {} fail, no 1200 dpi conversion", folder.toStdString());
        tell1200DpiNotMade(QString(), kept);
        return false;
    }

    // The TIFF takes a minute or two to write: the tool makes it under a
    // hidden name beside it, and it takes its own name only once it holds
    // every page. A run that fails or is cut off leaves nothing under either.
    QStringList arguments = plan.arguments;
    std::unique_ptr<QTemporaryFile> partial;
    if (plan.kind == ps::Magick1200Kind::Tiff) {
        partial = pc::nameBeside(plan.output);
        if (!partial) {
            tell1200DpiNotMade(QString(), kept);
            return false;
        }
        arguments.last() = partial->fileName();
    }

    // What the folder held before the run: a run that fails leaves nothing
    // of its own there.
    const QSet<QString> before = ps::entriesOf(dstPath);
    CLIENT_LOG_WARN("dstPicPath str is {}", plan.output.toStdString());
    CLIENT_LOG_WARN("magick cmd str is {}", commandText(program, arguments).toStdString());
    const ps::ProgramRun run = runMagick(program, arguments, imageToolWaitMs);
    CLIENT_LOG_WARN("magick.exe do ret {}",
                    QString::fromLocal8Bit(run.output).toUpper().toStdString());
    if (!run.succeeded()) {
        CLIENT_LOG_WARN("magick.exe fail started {} finished {} exit {}", run.started, run.finished,
                        run.exitCode);
    }

    bool made = false;
    switch (plan.kind) {
        case ps::Magick1200Kind::Pdf:
            made = run.succeeded() && isPdfFile(plan.output);
            if (!made) {
                CLIENT_LOG_WARN("1200 dpi pdf not written {}", plan.output.toStdString());
                break;
            }
            vonnCommon::clearVecFiles(files);
            outFiles = {plan.output};
            break;
        case ps::Magick1200Kind::Tiff: {
            made = run.succeeded() && ps::holdsEnlargedPages(partial->fileName(), copies) &&
                   pc::renameOver(*partial, plan.output);
            if (!made) {
                CLIENT_LOG_WARN("1200 dpi tif not written {}", plan.output.toStdString());
                break;
            }
            const QString display = folder + ps::fileNameOf(base) + QStringLiteral(".tif");
            const QStringList arguments = ps::magickTiffDisplayArguments(plan.output, display);
            CLIENT_LOG_INFO("resize tif cmd is {}", commandText(program, arguments).toStdString());
            const ps::ProgramRun resize = runMagick(program, arguments, imageToolWaitMs);
            CLIENT_LOG_WARN("magick.exe do tif reszie ret {}",
                            QString::fromLocal8Bit(resize.output).toUpper().toStdString());
            CLIENT_LOG_INFO("clear src files");
            vonnCommon::clearVecFiles(files);
            // Without its small copy the 1200 dpi file itself is shown.
            outFiles = {resize.succeeded() && allWritten({display}) ? display : plan.output};
            break;
        }
        case ps::Magick1200Kind::Jpeg: {
            // The tool writes over the received pictures; each must now be
            // its copy enlarged, or every one goes back to the copy.
            made = run.succeeded() && ps::allEnlarged(files, copies);
            if (!made) {
                CLIENT_LOG_WARN("1200 dpi jpeg not written, the 600 dpi pages go back");
                for (int i = 0; i < files.size(); ++i) {
                    if (!ps::replaceWithCopy(copies.at(i), files.at(i))) {
                        CLIENT_LOG_WARN("put back {} fail", files.at(i).toStdString());
                    }
                }
                break;
            }
            for (const QString& copy : qAsConst(copies)) {
                CLIENT_LOG_INFO("tmp jpeg push {}", copy.toStdString());
            }
            outFiles = copies;
            break;
        }
        case ps::Magick1200Kind::Other:
            made = run.succeeded();
            break;
    }
    if (!made) {
        // Files the failed run began (its output, its temporary files beside
        // the pages) are no output of the scan.
        for (const QString& left : ps::leftoversOf(dstPath, before, files)) {
            CLIENT_LOG_WARN("remove {} of the failed run", left.toStdString());
            QFile::remove(left);
        }
        tell1200DpiNotMade(QString(), kept);
    }
    return true;
}

void protocolClient::tell1200DpiNotMade(const QString& missingTool, kozu::scanner::KeptPages kept) {
    const QString text = kozu::scanner::dpi1200NotMadeNotice(
        kozu::scanner::textLanguageFor(strLanguageShow), missingTool, kept);
    CLIENT_LOG_WARN("1200 dpi output not made: {}", text.toStdString());
    emit sigSendScanNotice(text);
}

QVector<QString> protocolClient::convertPdfToJpg(QString pdfPath, QString resolution) {
    const QString prefix = ps::basePathOf(pdfPath);
    const QStringList arguments = ps::ghostscriptArguments(pdfPath, resolution, prefix);
    CLIENT_LOG_INFO("{}", commandText(ps::kGhostscriptProgram, arguments).toStdString());

    // Page files that were there before are never removed by a failure.
    const int pageCountBefore = getPdfPages(pdfPath);
    QSet<QString> existedBefore;
    for (const QString& page : ps::pdfPagePaths(prefix, pageCountBefore)) {
        if (QFileInfo::exists(page)) {
            existedBefore.insert(page);
        }
    }

    const ps::ProgramRun run = ps::runProgram(ps::kGhostscriptProgram, arguments,
                                              ps::kProgramStartWaitMs, ps::kProgramFinishWaitMs);
    for (const QString& line : ps::outputLines(run.output)) {
        CLIENT_LOG_INFO("{}", line.toStdString());
    }

    const int count = getPdfPages(pdfPath);
    const QVector<QString> pages = ps::pdfPagePaths(prefix, count);
    if (run.succeeded() && count > 0 && allWritten(pages)) {
        if (QFile::exists(pdfPath) && !QFile::remove(pdfPath)) {
            CLIENT_LOG_WARN("del pdf {} fail", pdfPath.toStdString());
        }
        return pages;
    }

    // Half a document is no conversion: the PDF stays and is the result.
    CLIENT_LOG_WARN("pdf to jpg fail started {} finished {} exit {} pages {}, keep {}", run.started,
                    run.finished, run.exitCode, count, pdfPath.toStdString());
    for (const QString& page : ps::pdfPagePaths(prefix, qMax(count, pageCountBefore))) {
        if (!existedBefore.contains(page) && QFileInfo::exists(page)) {
            QFile::remove(page);
        }
    }
    return {pdfPath};
}

int protocolClient::getPdfPages(QString pdfPath) {
    const ps::ProgramRun run = ps::runProgram(ps::kPdfinfoProgram, {pdfPath},
                                              ps::kProgramStartWaitMs, ps::kProgramFinishWaitMs);
    const QStringList lines = ps::outputLines(run.output);
    for (const QString& line : lines) {
        CLIENT_LOG_INFO("{}", line.toStdString());
        if (line.contains(QLatin1String("Pages:"))) {
            break;
        }
    }
    return ps::pagesFromPdfinfo(lines);
}

void protocolClient::delFiles(QVector<QString> files) {
    for (const QString& file : qAsConst(files)) {
        CLIENT_LOG_INFO("del src file {}", file.toStdString());
        if (QFile::exists(file)) {
            const bool removed = QFile::remove(file);
            CLIENT_LOG_INFO("del src file ret {}", removed);
        }
    }
}
