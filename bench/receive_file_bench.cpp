// Receiving a large file part: the library's exchange against a plain
// socket-to-file copy of the same bytes from the same simulated device.
//
//   bench_receive_file [MiB]      (default 256; run it inside a network
//                                  namespace or on a quiet loopback)
//
// The figure to compare across changes is the ratio library / plain copy.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <memory>

#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "simdevice.h"
#include "simrule.h"

namespace {

constexpr int kRuns = 3;
constexpr int kReadWaitMs = 10000;
constexpr qint64 kMiB = 1024 * 1024;
const QString kFileName = QStringLiteral("bench.bin");

double mbPerSecond(qint64 bytes, qint64 ms) {
    return ms > 0 ? (double(bytes) / kMiB) / (double(ms) / 1000.0) : 0.0;
}

// One get-file exchange through the library; returns the elapsed ms or -1.
qint64 libraryRun(const kozutest::SimDevice& sim, const QString& folder, qint64 size) {
    KozuMfpClinet session("", sim.address(), sim.port(), 0, 0, {});
    session.setScanFolder(folder);
    if (!session.ConnectDevice()) {
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<KozuMfpMessage> reply(session.Request(KozuMfpMsgGetFile, "{}", QString()));
    const qint64 ms = clock.elapsed();
    session.Disconect();
    const bool ok =
        reply && reply->type == KozuMfpMsgGetFile && QFile(folder + "/" + kFileName).size() == size;
    QFile::remove(folder + "/" + kFileName);
    return ok ? ms : -1;
}

// The same bytes, read from a socket and written to a file with no parsing.
qint64 plainRun(const kozutest::SimDevice& sim, const QString& folder, qint64 size) {
    QTcpSocket socket;
    socket.connectToHost(sim.address(), sim.port());
    if (!socket.waitForConnected(kReadWaitMs)) {
        return -1;
    }
    QByteArray request;
    for (const QByteArray& piece : kozu::frame::encodeRequest(KozuMfpMsgGetFile, 0, "{}", 0).head) {
        request += piece;
    }
    request += QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize);

    QFile out(folder + "/plain.bin");
    if (!out.open(QIODevice::WriteOnly)) {
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    socket.write(request);
    qint64 received = 0;
    // The frame's length is in its header, which may arrive in pieces.
    QByteArray head;
    qint64 frameLength = -1;
    while (frameLength < 0 || received < frameLength) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kReadWaitMs)) {
            return -1;
        }
        const QByteArray piece = socket.read(socket.bytesAvailable());
        if (frameLength < 0) {
            head += piece.left(kozu::frame::kHeaderSize - head.size());
            if (head.size() == kozu::frame::kHeaderSize) {
                frameLength = qFromLittleEndian<quint32>(head.constData() + 2);
            }
        }
        out.write(piece);
        received += piece.size();
    }
    out.close();
    const qint64 ms = clock.elapsed();
    QFile::remove(out.fileName());
    return received >= size + kozu::frame::kOverhead ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 size = app.arguments().value(1, "256").toLongLong() * kMiB;

    kozutest::SimDevice sim;
    if (!sim.isListening() || !sim.addRule(kozutest::SimRule(KozuMfpMsgGetFile)
                                               .jsonMerge({{"FileName", kFileName}})
                                               .file(size, kFileName))) {
        out << "simulated device did not start: " << sim.errorString() << "\n";
        return 1;
    }
    QTemporaryDir folder;

    qint64 bestLibrary = -1;
    qint64 bestPlain = -1;
    for (int i = 0; i < kRuns; ++i) {
        const qint64 lib = libraryRun(sim, folder.path(), size);
        const qint64 plain = plainRun(sim, folder.path(), size);
        if (lib < 0 || plain < 0) {
            out << "run " << i << " failed\n";
            return 1;
        }
        bestLibrary = bestLibrary < 0 ? lib : qMin(bestLibrary, lib);
        bestPlain = bestPlain < 0 ? plain : qMin(bestPlain, plain);
    }
    const double library = mbPerSecond(size, bestLibrary);
    const double plain = mbPerSecond(size, bestPlain);
    out << "file part: " << size / kMiB << " MiB, best of " << kRuns << "\n"
        << "library exchange: " << library << " MB/s\n"
        << "plain socket-to-file copy: " << plain << " MB/s\n"
        << "ratio library/plain: " << (plain > 0 ? library / plain : 0.0) << "\n";
    return 0;
}
