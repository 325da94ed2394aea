// Receiving a Tavik file stream: one get-file reply whose file comes in many
// frames, read through the library from the simulated device, for growing
// file sizes. Prints the speed and the process's peak memory after each
// size: the peak must stay flat as the file grows (the file parts go to
// disk a piece at a time).
//
//   bench_tavik_receive [largest MiB]   (default 512; run it inside a
//                                        network namespace)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include "kozumfpclinet.h"
#include "simdevice.h"
#include "simrule.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// File bytes in each frame of the stream.
constexpr qint64 kPartBytes = 8 * kMiB;
const QString kFileName = QStringLiteral("bench.bin");

// Peak resident memory of this process in KiB (VmHWM), or -1.
qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// The stream of one file: its parts, a frame without a file part, the end
// frame (the rule's reply).
bool setStream(kozutest::SimDevice& sim, qint64 size) {
    kozutest::SimRule rule(KozuMfpMsgGetFile);
    const QJsonObject body{{"ErrorCode", 0}, {"FileName", kFileName}, {"FileCount", 1}};
    for (qint64 at = 0; at < size; at += kPartBytes) {
        rule.before(kozutest::SimFrame(0x8305).json(body).file(qMin(kPartBytes, size - at)));
    }
    rule.before(kozutest::SimFrame(0x8305).json(body));
    rule.replyType(0x8309).json({{"ErrorCode", 0}}).raw();
    return sim.clearRules() && sim.addRule(rule);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 largest = app.arguments().value(1, "512").toLongLong() * kMiB;

    kozutest::SimDevice sim;
    if (!sim.isListening()) {
        out << "simulated device did not start: " << sim.errorString() << "\n";
        return 1;
    }
    QTemporaryDir folder;
    KozuMfpClinet session("", sim.address(), sim.port(), 0, 2, {});
    session.setScanFolder(folder.path());
    if (!session.ConnectDevice()) {
        out << "no connection\n";
        return 1;
    }
    out << "file MiB | MB/s | peak memory MiB\n";
    for (qint64 size = 16 * kMiB; size <= largest; size *= 2) {
        if (!setStream(sim, size)) {
            out << "rules not taken\n";
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<KozuMfpMessage> reply(session.Request(KozuMfpMsgGetFile, "{}", QString()));
        const qint64 ms = clock.elapsed();
        const QString path = folder.filePath(kFileName);
        if (!reply || reply->type != KozuMfpMsgGetFile || QFile(path).size() != size) {
            out << "receiving " << size / kMiB << " MiB failed\n";
            return 1;
        }
        QFile::remove(path);
        out << size / kMiB << " | " << (ms > 0 ? double(size) / kMiB / (ms / 1000.0) : 0.0) << " | "
            << peakKiB() / 1024 << "\n";
        out.flush();
    }
    return 0;
}
