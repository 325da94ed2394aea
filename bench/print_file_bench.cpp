// Printing a large document: throughput of PrintFile against the simulated
// device, and how much the process's peak memory grows while it sends. The
// document goes to the link in pieces, so the growth stays the same whatever
// the document's size.
//
//   bench_print_file [MiB]      (default 256; run it inside a network
//                                namespace or on a quiet loopback)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "simdevice.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kPollMs = 5;

// The process's peak resident size so far, in KiB (0 when unknown).
qint64 peakResidentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

bool writeDocument(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray piece(int(kMiB), '\0');
    for (int i = 0; i < piece.size(); ++i) {
        piece[i] = char(i * 31 + (i >> 11));
    }
    for (qint64 written = 0; written < size; written += piece.size()) {
        if (file.write(piece.constData(), qMin<qint64>(piece.size(), size - written)) < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 size = app.arguments().value(1, "256").toLongLong() * kMiB;

    QTemporaryDir folder;
    const QString document = folder.filePath("document.pdf");
    if (!writeDocument(document, size)) {
        out << "cannot write the document\n";
        return 1;
    }
    kozutest::SimDevice sim;
    if (!sim.isListening() || !sim.setPrinter(kozutest::PrinterProfile())) {
        out << "simulated device did not start: " << sim.errorString() << "\n";
        return 1;
    }
    kozu::printtiming::setPollingForTesting(kPollMs, -1);
    KozuMfpClinet session("", sim.address(), sim.port(), 0, 0, {});
    if (!session.ConnectDevice()) {
        out << "cannot connect\n";
        return 1;
    }
    KozuMfpPrintStartParam param;
    param.FileName = "document.pdf";

    const qint64 peakBefore = peakResidentKiB();
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<KozuMfpPrintStartResult> result(session.PrintFile(&param, document));
    const qint64 ms = clock.elapsed();
    const qint64 peakAfter = peakResidentKiB();
    if (!result || !result->IsSuccess()) {
        out << "print failed\n";
        return 1;
    }
    const auto job = sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "printJob"; });
    if (!job || qint64(job->value("bytes").toDouble()) != size) {
        out << "the device did not get the whole document\n";
        return 1;
    }
    out << "printed " << size / kMiB << " MiB in " << ms << " ms ("
        << (ms > 0 ? (double(size) / kMiB) / (double(ms) / 1000.0) : 0.0) << " MiB/s)\n"
        << "peak memory grew by " << (peakAfter - peakBefore) / 1024.0 << " MiB\n";
    return 0;
}
