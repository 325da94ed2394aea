#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include "kozumfpcomm_export.h"
#include "kozumfpmessage.h"
#include "kozumfpresults.h"

class KozuMfpClientBase;

// One session with one device. The constructor decides from its arguments how
// the device is reached and creates the matching transport; every operation
// runs on the caller's thread and blocks it. A session is used by one thread
// at a time; only the cancel and exit flags are set from other threads.
class KOZUMFPCOMM_EXPORT KozuMfpClinet {
public:
    KozuMfpClinet(const QString& usbDeviceName, const QString& ipOrUsbType, int port,
                  int dataSendType, int deviceType, QStringList options);
    ~KozuMfpClinet();
    KozuMfpClinet(const KozuMfpClinet&) = delete;
    // The library's version, written to its log when the log is created.
    static const char* const logVer;

    KozuMfpClinet& operator=(const KozuMfpClinet&) = delete;

    bool ConnectDevice();
    bool IsConnected();
    void Disconect();

    QString getWinUsbHandlePath();
    QString getScanTaskID();
    QString setScanTaskID(const QString& id);
    QString getScanFileName(const QString& unused);
    QString setScanFileName(const QString& name);
    void setCacelScanFlag(bool flag);
    void setClientExitFlag(bool flag);
    void setTimeOutMs(int first, int second, int third);

    // The request exchange: sends the frame and returns the reply, owned by
    // the caller, or nullptr when the exchange failed.
    KozuMfpMessage* Request(KozuMfpMessage* message);
    KozuMfpMessage* Request(KozuMfpMsgType type, const QString& json, const QString& filePath);
    // Reads one more reply without sending anything.
    KozuMfpMessage* RequestOnlyRead(KozuMfpMessage* message);

    // The device's configuration (message 4) and whole state (message 6).
    // Replies of another message type are skipped. The caller owns the
    // result; nullptr when no reply of the request's type came.
    KozuMfpGetConfigResult* GetDeviceConfig(QString keywords, QString clientVersion);
    KozuMfpGetDeviceStateResult* GetDeviceState(QString keywords, bool checkMachineState);

    // Linux build, libusb sessions: reads one transfer of at most `limit`
    // bytes without sending; the reply is owned by the caller, or nullptr.
    KozuMfpMessage* tavikLinuxUsbOnlyRead(QByteArray& out, unsigned limit, unsigned short& type);

    // Folder into which received files are written; the scan operations set
    // it from their folder argument.
    void setScanFolder(const QString& folder) { m_scanFolder = folder; }
    QString scanFolder() const { return m_scanFolder; }

    // What the constructor decided (read by the operations).
    int deviceType() const { return m_deviceType; }
    int sendType() const { return m_sendType; }
    bool isMultiScan() const { return m_multiScan; }
    bool isHidLink() const { return m_hidLink; }
    bool isGqDevice() const { return m_gq; }
    bool isWinUsbLink() const { return m_winUsbLink; }
    bool isLibusbLink() const { return m_libusbLink; }
    bool isCancelRequested() const { return m_cancel.load(); }
    KozuMfpClientBase* transport() const { return m_transport.get(); }

private:
    enum class ReadMode { AfterRequest, OnlyRead };

    static void creatLog(bool useTempFolder);
    static void createLogOnce(const QStringList& options);

    bool writeRequest(const KozuMfpMessage& message);
    KozuMfpMessage* receiveReply(ReadMode mode);
    KozuMfpMessage* readFrame(ReadMode mode);

    std::unique_ptr<KozuMfpClientBase> m_transport;
    QString m_applicationDir;
    QString m_scanFolder;
    QString m_scanTaskId;
    bool m_hidLink = false;
    bool m_gq = false;
    bool m_winUsbLink = false;
    bool m_libusbLink = false;
    qint32 m_sendType = 0;
    qint32 m_deviceType = 0;
    bool m_multiScan = false;
    QString m_scanFileName;
    quint16 m_lastMessageType = 0;
    // The start result kept between the calls of a continuous scan.
    std::unique_ptr<KozuMfpScanStartResult> m_pendingScanStart;
    QByteArray m_carriedOver;
    std::atomic<bool> m_cancel{false};
};
