/*
 * Turns a list of pictures into PDF and text files in one run of getMsgStartCreateOcr. The list
 * and data folder are handed over under m_mutex by init and setDataPath, and the run copies both
 * at its start. It then takes the pictures in order and ends at the first failure or stop. Exactly
 * one sendCreateOcrResult leaves each run, and afterwards isListReady is false, so the next start
 * waits for a new init.
 */
#include "thcreateocr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

#include "common/clientlog.h"
#include "ocr/ocrdatafiles.h"
#include "ocr/ocrgenerator.h"
#include "ocr/ocroutputname.h"

namespace {

// The log line of a failure code and whether it concerns the text file.
struct FailureText {
    const char* log;
    bool textFile;
};

// A code without a case of its own gets the general text and is reported with the PDF path.
FailureText failureText(int code) {
    switch (code) {
        case ocrGenerator::kOcrNoData:
            return {"ocr生成 缺少配置文件", false};
        case ocrGenerator::kOcrPageFailed:
            return {"ocr生成pdf失败", false};
        case ocrGenerator::kOcrTextFileFailed:
            return {"ocr生成txt失败", true};
        default:
            return {"ocr生成文件失败", false};
    }
}

}  // namespace

thCreateOcr::thCreateOcr(QObject* parent) : QObject(parent) {}

void thCreateOcr::init(QVector<QString> files) {
    {
        QMutexLocker lock(&m_mutex);
        vecFiles = std::move(files);
    }
    // Set only after the list is stored, so a run released by the flag finds the new list.
    isListReady = true;
}

void thCreateOcr::setDataPath(const QByteArray& utf8Folder) {
    QMutexLocker lock(&m_mutex);
    m_dataPath = utf8Folder;
}

QStringList thCreateOcr::missingDataFiles() const {
    QByteArray folder;
    {
        // The folder is copied so that the file check runs without holding the lock.
        QMutexLocker lock(&m_mutex);
        folder = m_dataPath;
    }
    return kozu::scanner::ocr::missingDataFiles(
        folder.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromUtf8(folder));
}

void thCreateOcr::delayMSec(unsigned int ms) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void thCreateOcr::getMsgStartCreateOcr() {
    qDebug() << "start create ocr.....";
    // A stop also ends this wait, and the loop below then reports it. Either flag is noticed after
    // at most one wait step.
    while (!isListReady && !m_stop) {
        delayMSec(kListWaitMs);
    }
    qDebug() << "start create ocr..... ";

    QVector<QString> files;
    ocrGenerator generator;
    {
        QMutexLocker lock(&m_mutex);
        files = vecFiles;
        generator.setDataPath(m_dataPath);
    }
    generator.setStopCheck([this]() { return m_stop.load(); });

    bool reported = false;
    auto report = [&](bool ok, const QString& file) {
        reported = true;
        emit sendCreateOcrResult(ok, file);
    };

    QSet<QString> taken;
    const int n = files.size();
    // The first report ends the loop: with three pictures and a failure at the second, the third
    // is not tried.
    for (int i = 0; i < n && !reported; ++i) {
        if (m_stop) {
            CLIENT_LOG_WARN("ocr stopped before {}", files.at(i).toStdString());
            report(false, QString());
            break;
        }
        // Pictures named alike up to their first dot get distinct outputs.
        const QString base = kozu::scanner::ocr::distinctOutputBase(files.at(i), taken);
        const QByteArray input = files.at(i).toUtf8();
        const QByteArray output = base.toUtf8();
        CLIENT_LOG_INFO("input file is {}", input.toStdString());
        CLIENT_LOG_INFO("output file is {}", output.toStdString());

        // The byte arrays are named locals because the pointers passed here must stay valid for
        // the whole call.
        const int k =
            base.isEmpty() ? -1 : generator.startOCR(input.constData(), output.constData());
        const QString pdfPath = base + QStringLiteral(".pdf");
        const QString textPath = base + QStringLiteral(".txt");
        if (k != ocrGenerator::kOcrOk) {
            const FailureText failure = failureText(k);
            CLIENT_LOG_ERROR("{}", failure.log);
            if (m_stop) {
                CLIENT_LOG_WARN("ocr stopped at {}", files.at(i).toStdString());
            }
            report(false, failure.textFile ? textPath : pdfPath);
        } else if (i == n - 1) {
            // Only the last picture reports success. For output bases a and b the one result is
            // "b.pdf", a line break and "b.txt".
            report(true, pdfPath + QLatin1Char('\n') + textPath);
        }
    }
    if (!reported) {
        // A start with no picture: still one result.
        CLIENT_LOG_WARN("ocr run without pictures");
        report(false, QString());
    }

    isListReady = false;
    qDebug() << "end create ocr..... ";
}
