// Shared pieces of the scan tests: a simulated device whose scanner is on,
// scan records, short polling waits, and looks into the scan folder.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "kozumfpparams.h"
#include "kozumfpscantiming.h"
#include "scannerprofile.h"
#include "sessiontestkit.h"

namespace kozutest {

// Polling and busy waits of a few milliseconds while it lives.
class ShortScanWaits {
public:
    static constexpr int kPollMs = 5;
    static constexpr int kBusyMs = 5;
    explicit ShortScanWaits(int pollMs = kPollMs) {
        kozu::scantiming::setWaitsForTesting(pollMs, kBusyMs);
    }
    ~ShortScanWaits() { kozu::scantiming::setWaitsForTesting(-1, -1); }
    ShortScanWaits(const ShortScanWaits&) = delete;
    ShortScanWaits& operator=(const ShortScanWaits&) = delete;
};

// A connected session to a simulated device with its scanner on.
struct ScanSim : SimSession {
    explicit ScanSim(const ScannerProfile& profile = ScannerProfile(), int sendType = 0,
                     int deviceType = 0)
        : SimSession(sendType, deviceType) {
        ready = sim.isListening() && sim.setScanner(profile) && session.ConnectDevice();
    }
    // Another session to the same device, on its own socket.
    std::unique_ptr<KozuMfpClinet> secondSession(int deviceType = 0) const {
        auto second = std::make_unique<KozuMfpClinet>("", sim.address(), sim.port(), 0, deviceType,
                                                      QStringList());
        second->ConnectDevice();
        return second;
    }
    QString dir() const { return scanDir.path(); }
    QString path(const QString& name) const { return scanDir.filePath(name); }

    bool ready = false;
};

// Page size of the records below: A5 at 100 dpi.
constexpr int kPageWidth = 583;
constexpr int kPageHeight = 827;

inline KozuMfpScanStartParam scanParam(const QString& format, const QString& fileName,
                                       bool nextScanDialog = false) {
    KozuMfpScanStartParam param;
    param.ClientVersion = QStringLiteral("host@vonn_6.1.59");
    param.ColorMode = QStringLiteral("fullcolor");
    param.OriginalSource = QStringLiteral("platen");
    param.OriginalSize = QStringLiteral("a5");
    param.Resolution = 100;
    param.ExposureMode = QStringLiteral("text");
    param.DuplexMode = QStringLiteral("simplex");
    param.Compression = QStringLiteral("none");
    param.CompressionRatio = QStringLiteral("low");
    param.Rotation = QStringLiteral("rot_off");
    param.FileFormat = format;
    param.FileName = fileName;
    param.NextScanDialog = nextScanDialog;
    return param;
}

// True when `text` begins with `start`; an empty start fits any text (a
// null text included, which QString::startsWith tells apart).
inline bool beginsWith(const QString& text, const QString& start) {
    return start.isEmpty() || text.startsWith(start);
}

// Every entry of the folder, hidden ones included, sorted.
inline QStringList entriesIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace kozutest
