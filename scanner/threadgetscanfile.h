#pragma once

// Worker of a file-scan road that the client never runs. The protocol client
// creates one with its connections; nothing emits the signals that reach it.

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class KozuMfpScanStartParam;

class threadGetScanFile : public QObject {
    Q_OBJECT

public:
    threadGetScanFile(const QString& deviceInfo, QObject* parent);
    ~threadGetScanFile() override;

signals:
    void sendScanFinish(bool isOk, bool isContinue, QString errMsg,
                        QVector<QString> vecDstFilesClient);
    void sendThreadScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);

public slots:
    void startThreadTask();
    void stopThreadScanTask();

private:
    QString strDeviceInfo;
    // A scan record holding every default.
    std::unique_ptr<KozuMfpScanStartParam> pScanStartParam;
};
