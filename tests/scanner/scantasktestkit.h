// Shared pieces of the scan task tests: a client set up for a simulated
// device without status polling, a scan record, the task run on the pool as
// the main window runs it, and a record of what the client tells the window.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "pollingtestkit.h"
#include "protocol/protocolclient.h"
#include "scanset/kozuscannerparam.h"

namespace scantest {

using namespace pollingtest;

constexpr quint16 kStateQueryType = 0x0301;
constexpr quint16 kGetFileType = 0x0305;
// A whole small scan against the simulated device ends well within this.
constexpr int kScanWaitMs = 60000;

// What the client tells the main window, in order.
struct Reports {
    explicit Reports(protocolClient& client) {
        QObject::connect(&client, &protocolClient::sendScanErrorCode,
                         [this](QString state, QString text) {
                             states.append(state);
                             stateTexts.append(text);
                         });
#if KOZU_WINDOWS_BUILD
        QObject::connect(&client, &protocolClient::sigSendErrMsgShowUi,
                         [this](QString text, int code) {
                             boxes.append(text);
                             boxCodes.append(code);
                         });
#else
        QObject::connect(&client, &protocolClient::sigSendErrMsgShowUi, [this](QString text) {
            boxes.append(text);
            boxCodes.append(-1);
        });
#endif
        QObject::connect(&client, &protocolClient::sendShowScanCotinueUi,
                         [this] { ++continueDialogs; });
        QObject::connect(&client, &protocolClient::sendScanTime,
                         [this](int size, QString, QString, qlonglong) { scanTimes.append(size); });
        QObject::connect(&client, &protocolClient::doStartGetScanStatus,
                         [this] { ++pollingRestarts; });
    }
    QStringList states;
    QStringList stateTexts;
    QStringList boxes;
    QVector<int> boxCodes;
    QVector<int> scanTimes;
    int continueDialogs = 0;
    int pollingRestarts = 0;
};

// A platen scan of small pages.
inline KozuScannerParam scanRecord(const QString& format, int dpi = 100) {
    KozuScannerParam param;
    param.ClientVersion = QStringLiteral("host@vonn_6.1.59");
    param.ColorMode = QStringLiteral("fullcolor");
    param.OriginalSource = QStringLiteral("platen");
    param.OriginalSize = QStringLiteral("a6");
    param.Resolution = dpi;
    param.ExposureMode = QStringLiteral("text");
    param.DuplexMode = QStringLiteral("simplex");
    param.DuplexDir = QStringLiteral("book");
    param.Compression = QStringLiteral("none");
    param.CompressionRatio = QStringLiteral("low");
    param.Rotation = QStringLiteral("rot_off");
    param.FileFormat = format;
    param.SpecialMode = QStringLiteral("none");
    // The device's page numbers go into the names.
    param.FileName = QStringLiteral("page_number");
    param.OriginalMedium = QStringLiteral("Normal1");
    return param;
}

inline QJsonObject jsonOf(const QJsonObject& frame) {
    return QJsonDocument::fromJson(frame.value("json").toString().toUtf8()).object();
}

inline QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Names joined for readable comparisons.
inline std::string joined(const QStringList& names) {
    return names.join(QLatin1Char(' ')).toStdString();
}

inline QStringList namesOf(const QVector<QString>& files) {
    QStringList names;
    for (const QString& file : files) {
        names << QFileInfo(file).fileName();
    }
    return names;
}

// The scan task on the pool, as the main window runs it.
inline std::unique_ptr<PoolTask<QVector<QString>>> startScan(protocolClient& client,
                                                             KozuScannerParam& param,
                                                             const QString& folder,
                                                             const QString& info) {
    return std::make_unique<PoolTask<QVector<QString>>>(
        [&client, &param, folder, info] { return client.startScanTh(&param, true, folder, info); });
}

// Runs one scan task to its end and returns its result.
inline QVector<QString> runScan(protocolClient& client, KozuScannerParam& param,
                                const QString& folder, const QString& info, bool* ended = nullptr,
                                int waitMs = kScanWaitMs) {
    auto task = startScan(client, param, folder, info);
    const bool done = task->wait(waitMs);
    if (ended) {
        *ended = done;
    }
    // Queued reports of the task reach the recorder.
    spinFor(50);
    return done ? task->result() : QVector<QString>();
}

}  // namespace scantest
