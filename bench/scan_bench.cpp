// A whole scan through the library against the simulated device, beside a
// plain socket client that fetches the same files, and the peak memory of
// the process: the files stream to disk, so the peak stays flat however many
// pages come.
//
//   bench_scan [pages] [dpi] [format] [runs]   (default 50 600 jpeg 5; run it
//                                               inside a network namespace
//                                               with lo up)
//
// The figures to compare across changes: the library's fetch time as a
// ratio of the plain client's (median of interleaved runs), and the peak
// RSS growth against the bytes received. Both fetches are timed by the
// device's clock, from its first get-file request to the end of its last
// get-file reply, so that neither side's own timing enters the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpscantiming.h"
#include "scannerprofile.h"
#include "simdevice.h"

namespace {

constexpr int kDefaultPages = 50;
constexpr int kDefaultDpi = 600;
constexpr int kDefaultRuns = 5;
// Polling period of both clients: short, so that the figures show the
// transfer and not the waits.
constexpr int kPollMs = 20;
constexpr int kReadWaitMs = 60000;
constexpr qint64 kReadChunk = 1 << 20;
constexpr double kMiB = 1024.0 * 1024.0;

// Peak resident set size of this process so far, in KiB.
long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

KozuMfpScanStartParam benchParam(int dpi, const QString& format) {
    KozuMfpScanStartParam param;
    param.ClientVersion = QStringLiteral("bench@vonn_6.1.59");
    param.ColorMode = QStringLiteral("fullcolor");
    param.OriginalSource = QStringLiteral("feeder");
    param.OriginalSize = QStringLiteral("a4");
    param.Resolution = dpi;
    param.Compression = QStringLiteral("jpeg");
    param.FileFormat = format;
    param.FileName = QStringLiteral("bench_number");
    return param;
}

// The sim's clock, in ms, of the first get-file request and of the end of
// the last get-file reply, from `from` on in its events.
bool fetchPhase(const kozutest::SimDevice& sim, int from, double* ms) {
    const QVector<QJsonObject> events = sim.events();
    double first = -1;
    double last = -1;
    for (int i = from; i < events.size(); ++i) {
        const QJsonObject& e = events.at(i);
        if (e.value("event") == "frame" && e.value("type").toInt() == 0x0305 && first < 0) {
            first = e.value("ms").toDouble();
        }
        if (e.value("event") == "reply" && e.value("requestType").toInt() == 0x0305) {
            last = e.value("ms").toDouble();
        }
    }
    *ms = last - first;
    return first >= 0 && last >= first;
}

// A client with no library: frames by hand, file parts straight to disk.
class PlainClient {
public:
    bool connect(const QString& host, quint16 port) {
        m_socket.connectToHost(host, port);
        return m_socket.waitForConnected(kReadWaitMs);
    }

    // One request and its reply; a file part goes to `fileOut` when given.
    bool ask(quint16 type, const QByteArray& json, QJsonObject* reply, QFile* fileOut = nullptr) {
        for (const QByteArray& piece : kozu::frame::encodeRequest(type, 0, json, 0).head) {
            m_socket.write(piece);
        }
        m_socket.write(kozu::frame::kTrailer, kozu::frame::kTrailerSize);
        QByteArray head;
        if (!readExactly(kozu::frame::kHeaderSize, &head)) {
            return false;
        }
        auto u16 = [&head](int at) {
            return quint16(quint8(head[at]) | quint8(head[at + 1]) << 8);
        };
        const quint32 total = quint32(u16(2)) | quint32(u16(4)) << 16;
        const int jsonLength = u16(10);
        QByteArray body;
        if (!readExactly(jsonLength, &body)) {
            return false;
        }
        *reply = QJsonDocument::fromJson(body).object();
        qint64 fileBytes = qint64(total) - kozu::frame::kOverhead - jsonLength;
        while (fileBytes > 0) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(kReadWaitMs)) {
                return false;
            }
            const QByteArray piece = m_socket.read(qMin(fileBytes, kReadChunk));
            if (fileOut != nullptr) {
                fileOut->write(piece);
            }
            fileBytes -= piece.size();
        }
        QByteArray trailer;
        return readExactly(kozu::frame::kTrailerSize, &trailer);
    }

private:
    bool readExactly(qint64 n, QByteArray* out) {
        out->clear();
        while (out->size() < n) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(kReadWaitMs)) {
                return false;
            }
            out->append(m_socket.read(n - out->size()));
        }
        return true;
    }

    QTcpSocket m_socket;
};

struct PlainRun {
    bool ok = false;
    int files = 0;
    qint64 bytes = 0;
    qint64 fetchMs = 0;     // by this client's own clock
    double simFetchMs = 0;  // by the device's clock, as the library's fetch
};

// Starts a task like the library does, waits for it, then times the fetch.
PlainRun plainScan(const kozutest::SimDevice& sim, const KozuMfpScanStartParam& param,
                   const QString& folder) {
    PlainRun run;
    PlainClient client;
    QJsonObject reply;
    if (!client.connect(sim.address(), sim.port()) ||
        !client.ask(0x0300, param.ToJson().toUtf8(), &reply) ||
        reply.value("ErrorCode").toInt() != 0) {
        return run;
    }
    const QByteArray task = QJsonDocument(QJsonObject{{"TaskId", reply.value("TaskId")},
                                                      {"FileName", reply.value("FileName")}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray getFile = QJsonDocument(QJsonObject{{"FileName", reply.value("FileName")}})
                                   .toJson(QJsonDocument::Compact);
    for (;;) {
        if (!client.ask(0x0301, task, &reply)) {
            return run;
        }
        const QString state = reply.value("State").toString();
        if (state == QLatin1String("FINISHED")) {
            break;
        }
        if (state != QLatin1String("QUEUED") && state != QLatin1String("STARTED") &&
            state != QLatin1String("SCANNED")) {
            return run;
        }
        if (state == QLatin1String("SCANNED") && reply.value("PageCount").toInt() > 0) {
            QJsonObject ended;
            client.ask(0x0302, task, &ended);
        }
        QThread::msleep(kPollMs);
    }
    const int events = sim.events().size();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QFile out(QDir(folder).filePath(QStringLiteral("plain_%1").arg(run.files + 1)));
        if (!out.open(QIODevice::WriteOnly) || !client.ask(0x0305, getFile, &reply, &out) ||
            reply.value("ErrorCode").toInt() != 0) {
            return run;
        }
        run.bytes += out.size();
        ++run.files;
        if (reply.value("FileCount").toInt() == 1) {
            break;
        }
    }
    run.fetchMs = clock.elapsed();
    run.ok = fetchPhase(sim, events, &run.simFetchMs);
    return run;
}

// One library scan: whole time, fetch phase and the files' bytes; false
// when the scan failed.
struct LibraryRun {
    bool ok = false;
    int files = 0;
    qint64 bytes = 0;
    qint64 wholeMs = 0;
    double fetchMs = 0;
};

LibraryRun libraryScan(const kozutest::SimDevice& sim, const KozuMfpScanStartParam& record,
                       const QString& folder, QTextStream& out) {
    LibraryRun run;
    const int events = sim.events().size();
    KozuMfpScanStartParam param = record;
    QVector<QString> files;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<KozuMfpGetFileResult> result;
    {
        KozuMfpClinet session("", sim.address(), sim.port(), 0, 0, {});
        if (!session.ConnectDevice()) {
            out << "cannot connect\n";
            return run;
        }
        result.reset(session.ScanFile(&param, folder, files));
        session.Disconect();
    }
    run.wholeMs = clock.elapsed();
    if (!result || result->ErrorCode != 0 || files.isEmpty()) {
        out << "library scan failed: " << (result ? result->ToJson() : QString("no result"))
            << "\n";
        return run;
    }
    for (const QString& file : files) {
        run.bytes += QFileInfo(file).size();
        QFile::remove(file);
    }
    run.files = files.size();
    if (!fetchPhase(sim, events, &run.fetchMs)) {
        out << "no fetch phase in the events\n";
        return run;
    }
    run.ok = true;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = args.size() > 1 ? args.at(1).toInt() : kDefaultPages;
    const int dpi = args.size() > 2 ? args.at(2).toInt() : kDefaultDpi;
    const QString format = args.size() > 3 ? args.at(3) : QStringLiteral("jpeg");
    const int runs = args.size() > 4 ? std::max(1, args.at(4).toInt()) : kDefaultRuns;
    QTextStream out(stdout);
    // The terminal shows warnings only, as in the client; the library's own
    // log file is written as always.
    for (const spdlog::sink_ptr& sink : spdlog::default_logger()->sinks()) {
        sink->set_level(spdlog::level::warn);
    }

    kozutest::SimDevice sim;
    if (!sim.isListening() ||
        !sim.setScanner(kozutest::ScannerProfile().pages(pages).startedPolls(1))) {
        out << "cannot start the simulated device: " << sim.errorString() << "\n";
        return 1;
    }
    QTemporaryDir libraryDir;
    QTemporaryDir plainDir;
    kozu::scantiming::setWaitsForTesting(kPollMs, kPollMs);
    const KozuMfpScanStartParam record = benchParam(dpi, format);

    // Library and plain client take turns, so that both see the same load
    // of the machine; the medians are compared.
    const long rssBefore = peakRssKiB();
    std::vector<double> libraryMs;
    std::vector<double> plainMs;
    std::vector<double> plainOwnMs;
    std::vector<double> ratios;
    LibraryRun library;
    PlainRun plain;
    for (int i = 0; i < runs; ++i) {
        library = libraryScan(sim, record, libraryDir.path(), out);
        if (!library.ok) {
            return 1;
        }
        plain = plainScan(sim, record, plainDir.path());
        if (!plain.ok) {
            out << "plain scan failed\n";
            return 1;
        }
        for (const QString& file : QDir(plainDir.path()).entryList(QDir::Files)) {
            QFile::remove(QDir(plainDir.path()).filePath(file));
        }
        // Both fetches are timed by the same clock, the device's: from its
        // first get-file request to the end of its last get-file reply.
        libraryMs.push_back(library.fetchMs);
        plainMs.push_back(plain.simFetchMs);
        plainOwnMs.push_back(double(plain.fetchMs));
        ratios.push_back(plain.simFetchMs > 0 ? library.fetchMs / plain.simFetchMs : 0.0);
    }
    const long rssAfter = peakRssKiB();

    auto perSecond = [](double amount, double ms) { return ms > 0 ? amount * 1000.0 / ms : 0.0; };
    const double libraryMedian = median(libraryMs);
    const double plainMedian = median(plainMs);
    out << QString("scan of %1 pages, %2 dpi, %3: %4 files, %5 MiB; %6 interleaved runs\n")
               .arg(pages)
               .arg(dpi)
               .arg(format)
               .arg(library.files)
               .arg(library.bytes / kMiB, 0, 'f', 1)
               .arg(runs);
    out << QString("library whole scan  %1 ms, last run (the device makes the pages meanwhile)\n")
               .arg(library.wholeMs);
    out << QString("library fetch       %1 ms median  %2 pages/s  %3 MiB/s\n")
               .arg(libraryMedian, 0, 'f', 0)
               .arg(perSecond(pages, libraryMedian), 0, 'f', 1)
               .arg(perSecond(library.bytes / kMiB, libraryMedian), 0, 'f', 1);
    out << QString("plain fetch         %1 ms median  %2 pages/s  %3 MiB/s  (%4 files, %5 MiB)\n")
               .arg(plainMedian, 0, 'f', 0)
               .arg(perSecond(pages, plainMedian), 0, 'f', 1)
               .arg(perSecond(plain.bytes / kMiB, plainMedian), 0, 'f', 1)
               .arg(plain.files)
               .arg(plain.bytes / kMiB, 0, 'f', 1);
    out << QString("plain fetch         %1 ms median by the plain client's own clock\n")
               .arg(median(plainOwnMs), 0, 'f', 0);
    out << QString("library / plain     %1 (median of the runs' ratios; ratio of medians %2)\n")
               .arg(median(ratios), 0, 'f', 2)
               .arg(plainMedian > 0 ? libraryMedian / plainMedian : 0.0, 0, 'f', 2);
    out << QString(
               "peak RSS            %1 MiB before, %2 MiB after the scans "
               "(+%3 MiB; %4 MiB received a scan)\n")
               .arg(rssBefore / 1024.0, 0, 'f', 1)
               .arg(rssAfter / 1024.0, 0, 'f', 1)
               .arg((rssAfter - rssBefore) / 1024.0, 0, 'f', 1)
               .arg(library.bytes / kMiB, 0, 'f', 1);
    return 0;
}
