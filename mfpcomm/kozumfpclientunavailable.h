#pragma once

#include "kozumfpclientbase.h"

// Placeholder for a USB transport this build does not have yet: it keeps the
// device path it was given and never connects, reads or writes.
class KozuMfpClientUnavailable : public KozuMfpClientBase {
public:
    KozuMfpClientUnavailable(QString kind, QString devicePath)
        : m_kind(std::move(kind)), m_path(std::move(devicePath)) {}

    // Which transport this stands in for (for logs and tests).
    const QString& kind() const { return m_kind; }

    QString getDevicePath() override { return m_path; }
    void setClientExit(bool exit) override { m_exit = exit; }
    qint64 WriteData(const char*, qint64) override { return -1; }
    QByteArray ReadData(qint64) override { return QByteArray(); }
    bool ConnectDevice() override;
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return false; }
    void setTimeOut(int, int, int) override {}

private:
    QString m_kind;
    QString m_path;
};
