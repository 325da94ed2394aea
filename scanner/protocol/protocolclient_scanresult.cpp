// The two steps around the device exchange that decide what the device is
// asked for and what the user gets back: the request record filled from the
// caller's record, and the received files turned into the result list,
// converted where the chosen format asks for it.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMutexLocker>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpparams.h"
#include "picConvert/tiffcovert.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"
#include "protocol/scanrequest.h"

namespace sc = kozu::scanner;

namespace {

// Factor of the in-process 1200 dpi scaling.
constexpr int kScaleFactor1200 = 2;
// Only the Linux build enlarges pages in this process; the Windows build's
// scaling does nothing (an identity card is enlarged when its sides are
// joined), so its failure tells nothing.
constexpr bool kScalesInProcess = !KOZU_WINDOWS_BUILD;

// The received JPEG re-saved as `format` beside it; the path of the new
// file, or empty when it could not be written (the JPEG then stays).
QString resaveAs(const QString& file, const QString& format) {
    const QString name = sc::postscan::fileNameOf(file);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString target =
        QFileInfo(file).absolutePath() + QLatin1Char('/') + stem + QLatin1Char('.') + format;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        CLIENT_LOG_WARN("read {} fail: {}", file.toStdString(), reader.errorString().toStdString());
        return QString();
    }
    const bool existed = QFileInfo::exists(target);
    QImageWriter writer(target, format.toLatin1());
    if (!writer.write(picture) || !QFileInfo(target).isFile() || QFileInfo(target).size() <= 0) {
        CLIENT_LOG_WARN("save {} fail: {}", target.toStdString(),
                        writer.errorString().toStdString());
        if (!existed) {
            QFile::remove(target);
        }
        return QString();
    }
    return target;
}

}  // namespace

sc::ScanRequestFacts protocolClient::scanTaskFacts() const {
    // One read of the name: the status side's set-up may store the name the
    // device reports at any moment, and the request and the conversions of
    // one task must follow the same family.
    const QString name = vonnCommon::getDeviceName();
    sc::ScanRequestFacts facts;
    facts.deviceType = deviceType;
    // An empty name would be found in any list.
    facts.skarnFamily = !name.isEmpty() && vonnCommon::getSkarn().contains(name);
    facts.tavikListed =
        facts.skarnFamily && vonnCommon::checkIsRightDevice(vonnCommon::getTavik(), name);
    facts.loongarch = facts.skarnFamily && vonnCommon::isLoongarch();
#if KOZU_WINDOWS_BUILD
    facts.idScan = vonnCommon::getIsIDScan();
#endif
    return facts;
}

sc::ScanRequestNotes protocolClient::fillScanRequest(KozuScannerParam& caller,
                                                     const sc::ScanRequestFacts& facts) {
    return sc::fillScanRequest(caller, *pScanStartParam, facts);
}

QVector<QString> protocolClient::scanResultFiles(KozuScannerParam& caller,
                                                 const sc::ScanRequestFacts& facts) {
    QVector<QString> received;
    {
        QMutexLocker locker(&mutexScanSession);
        received = vecDstFiles;
    }
#if KOZU_WINDOWS_BUILD
    const bool idScan = facts.idScan;
    if (idScan) {
        CLIENT_LOG_WARN("id scan no need covert 1200 dpi");
    } else if (sc::needs1200DpiConversion(caller, idScan)) {
        QVector<QString> result;
        bDoCovert1200DpiPic(received, strDstPath.get(), caller.FileFormat, result);
        return result;
    } else if (caller.Resolution == sc::kDpi1200) {
        CLIENT_LOG_WARN("encrypt pdf keeps 600 dpi, no 1200 dpi conversion");
    }
#endif

    QVector<QString> result = collectScanFiles(caller, received);
    bool madePdf = false;
    if (facts.skarnFamily) {
        result = convertForSkarn(caller, result, madePdf);
    }
    if (vonnCommon::getShowAllDevices()) {
        CLIENT_LOG_INFO("show all devices type covert jpeg to others");
        if (caller.FileFormat == sc::kFormatPdf && !madePdf) {
            CLIENT_LOG_INFO("covert jpeg to pdf");
            joinIntoPdf(result);
        }
    }
    return result;
}

QVector<QString> protocolClient::collectScanFiles(const KozuScannerParam& caller,
                                                  const QVector<QString>& received) {
#if !KOZU_WINDOWS_BUILD
    if (isPdfToJpeg) {
        isPdfToJpeg = false;
        if (received.isEmpty()) {
            return {};
        }
        return convertPdfToJpg(received.first(), QString::number(pScanStartParam->Resolution));
    }
#endif
    // A "jpg" request brings JPEG pages as well: every page is the result.
    const QString requested = pScanStartParam->FileFormat;
    if (requested != sc::kFormatJpeg && requested != sc::kFormatJpg) {
        return received.isEmpty() ? QVector<QString>() : QVector<QString>{received.first()};
    }

    const QString format = caller.FileFormat;
    CLIENT_LOG_INFO("File Formt is {}", format.toStdString());
    if (format == sc::kFormatJpeg || format == sc::kFormatJpg || format == sc::kFormatPdf) {
        return received;
    }
    if (format == sc::kFormatBmp || format == sc::kFormatPng) {
        QVector<QString> result;
        for (const QString& file : received) {
            const QString saved = resaveAs(file, format);
            if (saved.isEmpty()) {
                // The page is kept as the device sent it.
                result.append(file);
                continue;
            }
            result.append(saved);
            if (!QFile::remove(file)) {
                CLIENT_LOG_WARN("del {} fail", file.toStdString());
            }
        }
        return result;
    }
    CLIENT_LOG_INFO("unkown file format");
    return {};
}

QVector<QString> protocolClient::convertForSkarn(const KozuScannerParam& caller,
                                                 QVector<QString> result, bool& madePdf) {
    CLIENT_LOG_INFO("is skarn model");
    const QString format = caller.FileFormat;
    const bool at1200 = caller.Resolution == sc::kDpi1200;
    if (format == sc::kFormatJpeg || format == sc::kFormatJpg) {
        QVector<QString> pages;
        if (tiffCovert().covertTiffToJpg(result, pages)) {
            delFiles(result);
            result = pages;
        }
        if (at1200) {
            CLIENT_LOG_WARN("jpeg scale to 1200");
            const bool scaled = tiffCovert().jpegScale(result, kScaleFactor1200);
            if (!scaled && kScalesInProcess && !result.isEmpty()) {
                tell1200DpiNotMade();
            }
        }
    } else if (format == sc::kFormatPdf) {
        QString pdfPath;
        bool converted = false;
        if (at1200) {
            CLIENT_LOG_WARN("1200 dpi jpg to pdf");
            tiffCovert covert;
            forwardConvertWarnings(covert);
            converted = covert.picToPdfScale(result, pdfPath, kScaleFactor1200);
            if (converted) {
                delFiles(result);
                result = {pdfPath};
            } else if (kScalesInProcess && !result.isEmpty()) {
                tell1200DpiNotMade();
            }
        } else {
            CLIENT_LOG_WARN("600 dpi jpg to pdf");
            converted = joinIntoPdf(result);
        }
        madePdf = converted;
    } else if (format == sc::kFormatTiff) {
        CLIENT_LOG_WARN("do tif");
        if (at1200) {
            CLIENT_LOG_WARN("1200 dpi tif to tif");
            QString path;
            if (!tiffCovert().tiffScale(result, path, kScaleFactor1200) && kScalesInProcess &&
                !result.isEmpty()) {
                tell1200DpiNotMade();
            }
        } else {
            CLIENT_LOG_WARN("600 dpi tif to tif");
        }
    } else {
        CLIENT_LOG_WARN("do nothing");
    }
    return result;
}

bool protocolClient::joinIntoPdf(QVector<QString>& result) {
    QString pdfPath;
    tiffCovert covert;
    forwardConvertWarnings(covert);
#if KOZU_WINDOWS_BUILD
    const bool converted = covert.picToPdf(result, pdfPath, pScanStartParam->OriginalSize);
#else
    const bool converted = covert.picToPdf(result, pdfPath);
#endif
    if (!converted) {
        return false;
    }
    delFiles(result);
    result = {pdfPath};
    return true;
}

void protocolClient::forwardConvertWarnings(tiffCovert& covert) {
    // Direct: the converter lives only for its call, on the converting
    // thread; the main window's connection takes the warning to the GUI
    // thread.
    connect(
        &covert, &tiffCovert::cannotOpenFile, this,
        [this](const QString& path) { emit sendCannotOpenFile(path); }, Qt::DirectConnection);
}
