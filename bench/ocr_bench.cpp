// OCR speed: pages per second of the client's OCR worker (on its own
// thread, one engine a picture, as the OCR button runs it) beside the
// engine's own command-line tool on the same pages, in one run. The pages
// are A4 at 150 dpi with lines of Chinese and Latin text in Noto Sans CJK,
// made in a temporary folder:
//
// - JPEG pages: the worker over all of them against one `tesseract` process
//   a page (how the tool is run on a scan's files), both writing a PDF and
//   a text file a page;
// - one multi-page TIFF of the same pages: the worker against one
//   `tesseract` process.
//
// Both sides see the same environment (for example OMP_THREAD_LIMIT, which
// the engine's threads obey) and the same language data.
//
//   bench_ocr [pages]   (default 6)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "look/clientfont.h"
#include "thcreateocr.h"

namespace {

constexpr int kDefaultPages = 6;
// A4 at 150 dpi, in pixels.
constexpr int kPageWidth = 1240;
constexpr int kPageHeight = 1754;
constexpr int kTextPixels = 28;
constexpr int kLineStep = 56;
constexpr int kMargin = 90;
constexpr int kJpegQuality = 90;
constexpr int kToolWaitMs = 10 * 60 * 1000;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QString fontFamily() {
    const int id =
        QFontDatabase::addApplicationFont(QString::fromLatin1(kozu::scanner::kSystemCjkFontFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    for (const QString& name : families) {
        if (name.contains(QLatin1String("SC"))) {
            return name;
        }
    }
    return families.value(0);
}

QImage textPage(int number, const QString& family) {
    static const QStringList chinese = {QString::fromUtf8("扫描文件管理系统的双层检索文件"),
                                        QString::fromUtf8("文字识别测试报告与质量检查"),
                                        QString::fromUtf8("打印机状态监视和网络设备发现")};
    static const QStringList latin = {
        QStringLiteral("Searchable document number %1, line %2 of the report"),
        QStringLiteral("Quality check of page %1: items %2 verified and signed"),
        QStringLiteral("Invoice %1-%2 for scanning services, total due 4862.50")};
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(family);
    font.setPixelSize(kTextPixels);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int line = 0;
    for (int y = kMargin + kLineStep; y < kPageHeight - kMargin; y += kLineStep, ++line) {
        const QString text =
            line % 2 == 0 ? chinese.at((line / 2 + number) % chinese.size())
                          : latin.at((line / 2 + number) % latin.size()).arg(number + 1).arg(line);
        painter.drawText(kMargin, y, text);
    }
    return page;
}

bool writeTiff(const QString& path, const QStringList& jpegs) {
    QProcess convert;
    convert.start(QStringLiteral("convert"), QStringList(jpegs) << QStringLiteral("-compress")
                                                                << QStringLiteral("lzw") << path);
    return convert.waitForFinished(kToolWaitMs) && convert.exitCode() == 0;
}

// The worker over `files`, as the OCR button runs it; seconds, or -1 when
// the run failed.
double workerSeconds(const QVector<QString>& files) {
    QThread thread;
    auto* worker = new thCreateOcr();
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    bool ok = false;
    QEventLoop loop;
    QObject::connect(worker, &thCreateOcr::sendCreateOcrResult, &loop,
                     [&](bool isOk, const QString&) {
                         ok = isOk;
                         loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    worker->init(files);
    QMetaObject::invokeMethod(worker, &thCreateOcr::getMsgStartCreateOcr, Qt::QueuedConnection);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    thread.quit();
    thread.wait();
    return ok ? seconds : -1.0;
}

// The engine's tool once per file; seconds, or -1 when a call failed.
double toolSeconds(const QStringList& files, const QString& outFolder, const QString& dataDir) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        const QString base = QDir(outFolder).filePath(QFileInfo(file).completeBaseName());
        tool.start(QStringLiteral("tesseract"),
                   {QStringLiteral("--tessdata-dir"), dataDir, file, base, QStringLiteral("-l"),
                    QStringLiteral("chi_sim"), QStringLiteral("-c"),
                    QStringLiteral("tessedit_create_pdf=1"), QStringLiteral("-c"),
                    QStringLiteral("tessedit_create_txt=1")});
        if (!tool.waitForFinished(kToolWaitMs) || tool.exitCode() != 0 ||
            !QFileInfo::exists(base + QStringLiteral(".pdf"))) {
            out() << "tesseract failed on " << file << ": " << tool.readAll() << "\n";
            return -1.0;
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

void report(const char* what, int pages, double seconds) {
    if (seconds < 0) {
        out() << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(0) << "failed\n";
        out().flush();
        return;
    }
    out() << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(0)
          << QString::asprintf("%7.2f s  %6.3f pages/s\n", seconds, pages / seconds);
    out().flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int pages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kDefaultPages;
    if (pages < 1) {
        std::fprintf(stderr, "usage: bench_ocr [pages]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString pagesFolder = dir.filePath(QStringLiteral("pages"));
    const QString toolFolder = dir.filePath(QStringLiteral("tool"));
    QDir().mkpath(pagesFolder);
    QDir().mkpath(toolFolder);
    const QString family = fontFamily();
    QVector<QString> jpegs;
    for (int i = 0; i < pages; ++i) {
        jpegs << QDir(pagesFolder).filePath(QStringLiteral("page_%1.jpg").arg(i + 1));
        textPage(i, family).save(jpegs.last(), "JPEG", kJpegQuality);
    }
    const QString tiff = QDir(pagesFolder).filePath(QStringLiteral("book.tif"));
    if (!writeTiff(tiff, QStringList(jpegs.begin(), jpegs.end()))) {
        std::fprintf(stderr, "could not write the TIFF\n");
        return 1;
    }

    const QString dataDir = QCoreApplication::applicationDirPath();
    out() << "OCR of " << pages << " A4 pages at 150 dpi (Chinese and Latin text), "
          << QThread::idealThreadCount() << " cores, OMP_THREAD_LIMIT="
          << (qEnvironmentVariableIsSet("OMP_THREAD_LIMIT")
                  ? qEnvironmentVariable("OMP_THREAD_LIMIT")
                  : QStringLiteral("(unset)"))
          << "\n";
    out().flush();

    report("JPEG pages: OCR worker", pages, workerSeconds(jpegs));
    report("JPEG pages: tesseract, one call a page", pages,
           toolSeconds(QStringList(jpegs.begin(), jpegs.end()), toolFolder, dataDir));
    report("multi-page TIFF: OCR worker", pages, workerSeconds({tiff}));
    report("multi-page TIFF: tesseract, one call", pages, toolSeconds({tiff}, toolFolder, dataDir));
    return 0;
}
