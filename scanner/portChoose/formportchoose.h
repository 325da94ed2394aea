#pragma once

// The connection chooser of the Windows build: a small frameless window in
// which the user switches, while the client runs, to the local USB scanner,
// to a device found by the network search or to a typed address that
// answers a ping. OK hands the choice to the main window
// (sigSendPortUiResult, delivered at once on the GUI thread) and then stores
// its kind in [Devices] of the main ini.
//
// One window per process (getInstance); closing only hides it. While a
// search or an address test runs the window is busy and OK, cancel and quit
// do nothing.

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "look/framelessmouse.h"
#include "portChoose/portchoosetexts.h"

class QButtonGroup;
class QTimer;
class QUdpSocket;
class Ui_formPortChoose;
namespace kozu::scanner {
class UdpDiscoverySession;
}

class formPortChoose : public QWidget {
    Q_OBJECT

public:
    // The window, made without parent on the first call; it is deleted when
    // the application is about to quit.
    static formPortChoose* getInstance();
    ~formPortChoose() override;

    formPortChoose(const formPortChoose&) = delete;
    formPortChoose& operator=(const formPortChoose&) = delete;

    // Tests the typed address: true when it is a plain IPv4 address that
    // answers a ping (the manual device string is then the only element of
    // vecManualIpDevices). With showSuccess a box says that it answered.
    bool bManualIpTest(bool showSuccess);
    // Stores the kind of connection in [Devices] of the main ini; false when
    // the file is missing or cannot be written.
    bool saveDeviceConnectType(QString type, QString key, QString value, bool clearLastDevices);
    // Fills the text set and translates the form.
    void initLanguageShow();
    // Enter and leave the busy state.
    void setUiFinding();
    void setUiFindFinish();

    // Asked by OK before it hands a choice on: false keeps the current
    // device (the main window says no while a scan runs).
    void setChangeGate(std::function<bool()> gate) { m_changeGate = std::move(gate); }

    // State for the main window and for checks.
    bool isBusy() const { return bBusy; }
    QVector<QString> usbDevices() const { return vecUsbDevices; }
    QVector<QString> autoFindDevices() const { return vecAutoFindDevices; }
    QVector<QString> manualIpDevices() const { return vecManualIpDevices; }
    QString connectType() const { return strConnectType; }
    const stPortUiLanguageShow& texts() const { return m_texts; }
    const kozu::scanner::FramelessFrame& frame() const { return m_frameless.frame(); }
    // The joined style rules of the window.
    static QString styleSheetRules();

    // Shorter search timings for checks (defaults: 500 ms after the first
    // reply, 4000 ms without one).
    void setSearchTiming(int firstReplyWaitMs, int timeoutMs);

    // The USB lookups over the shared Windows USB lookup: the fixed device
    // path, then the program's WinUSB interface (registering its GUID with
    // a USB printer's scan interface when only the printer interface is
    // there). What they find is appended to both device lists.
    void findWinUsbComn();
    void findWinUsbHandleDeviceByGuid();
    // Writes the program's GUID where it is missing under the device keys;
    // false when a write was refused.
    bool regWinUsb(QStringList regPaths);
    // Device keys the last scan-interface lookup handed to the registration.
    QStringList regPaths() const { return listRegPaths; }

signals:
    void sigSendPortUiResult(QString strUseType, QString strType, QString strOriInfo,
                             QString strShowInfo);

public slots:
    void slotSetUiShow(QString mode);
    void on_btnOk_clicked();
    void on_btnCacel_clicked();
    void on_cbUseUsb_clicked();
    void on_cbUseManualIp_clicked();
    void on_btnUsbUpdate_clicked();
    void on_btnAutoFindUpdate_clicked();
    void on_btnManualIp_clicked();
    void on_cbUseAutoFind_clicked();
    void onMinimizeClicked();
    void onMaximizeClicked();
    void on_btnQuit_clicked();

private slots:
    // The network search's end: its replies (or none) become the list.
    void TimerTimeOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit formPortChoose(QWidget* parent = nullptr);

    enum class Mode { None, Usb, AutoFind, ManualIp };
    Mode checkedMode() const;
    void showMode(Mode mode);
    // Both USB lookups, in their order.
    void findUsbDevices();
    // An information box titled "warn" with one OK button, owned by this
    // window.
    void showInfo(const QString& text);
    // OK's steps for each mode; false when the choice failed (a box said
    // why) and the window stays as it is.
    bool chooseAutoFind();
    bool chooseUsb();
    bool chooseManualIp();
    void clearChoices();

    std::unique_ptr<Ui_formPortChoose> ui;
    QButtonGroup* m_modes = nullptr;  // child of the window
    QVector<QString> vecUsbDevices;
    QVector<QString> vecAutoFindDevices;
    QVector<QString> vecManualIpDevices;
    QString strConnectType;
    QStringList listClientOptions;
    QMap<QString, QString> mapUsbPidName;
    QStringList listRegPaths;
    stPortUiLanguageShow m_texts;
    bool bBusy = false;
    std::function<bool()> m_changeGate;

    // The running or last ping task. It writes only into its own shared
    // state; the window waits for it before it goes.
    struct PingState {
        std::atomic<bool> bPingFinish{false};
        std::atomic<bool> answered{false};
    };
    std::shared_ptr<PingState> m_ping;
    QFuture<void> futurePing;

    // The current network search (a child of the window) and its timings.
    kozu::scanner::UdpDiscoverySession* m_search = nullptr;
    int m_firstReplyWaitMs;
    int m_searchTimeoutMs;

    kozu::scanner::FramelessMouse m_frameless;
};
