#pragma once

#include <QDebug>
#include <QMap>
#include <QString>
#include <array>

// The value records the status monitor passes between its parts, their
// equality and their debug-stream text form.

struct CbrelKnownModel;

// A USB vendor and product id pair, as upper-case hexadecimal text.
struct CbrelVIDPID {
    QString vid;
    QString pid;  // empty in a filter entry: any product

    CbrelVIDPID() = default;
    CbrelVIDPID(const QString& vendor, const QString& product) : vid(vendor), pid(product) {}

    bool operator==(const CbrelVIDPID& other) const { return vid == other.vid && pid == other.pid; }
    bool operator!=(const CbrelVIDPID& other) const { return !(*this == other); }
};

// A present printer found by enumeration.
struct CbrelUsbDevKnInfo {
    CbrelVIDPID vidpid;
    const CbrelKnownModel* knownModel = nullptr;  // row of the known-model table, not owned
    QString instanceId;
};

// A parsed IEEE 1284 device ID.
struct CbrelJetMem {
    static constexpr int kStatusByteCount = 10;

    bool valid = false;
    QString MDL;
    QString EX;
    QString ROMVER;
    QString SN;
    quint16 job_printed_count = 0;
    quint8 inprintjob = 0;
    std::array<quint8, kStatusByteCount> status_bytes{};
    quint32 AllPrintCount = 0;
    quint8 crum_status = 0;
    quint16 crum_t_percent = 0;
    quint16 crum_d_percent = 0;
    qint32 brelPXG = 0;
    qint32 brelTLL = 0;
    bool brelIGNORENODRUM = false;
};

// The state of one printer for one poll cycle.
struct CbrelState {
    bool online = false;
    CbrelVIDPID vidpid;
    QString modelName;
    QString instanceId;
    QString queueName;
    qint32 pex = 0;  // the status word
    qint32 pa = 0;
    qint32 tonerPercent = -1;
    qint32 drumPercent = -1;
    qint32 peGuZhangSource = 0;

    bool operator==(const CbrelState& other) const;
    bool operator!=(const CbrelState& other) const { return !(*this == other); }
};

using CbrelStateMap = QMap<QString, CbrelState>;

// Equal when both hold the same number of entries and, walked in ascending
// key order side by side, every pair has equal keys and equal states.
bool statesEqual(const CbrelStateMap& a, const CbrelStateMap& b);

// Text forms. Each operator switches the stream's blanks off.
QDebug operator<<(QDebug stream, const CbrelVIDPID& value);
QDebug operator<<(QDebug stream, const CbrelUsbDevKnInfo& value);
QDebug operator<<(QDebug stream, const CbrelJetMem& value);
QDebug operator<<(QDebug stream, const CbrelState& value);
