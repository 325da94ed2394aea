#pragma once

// The device chooser: a frameless, skinned window with a one-column table of
// devices. The user picks a row and chooses; the window reports the chosen
// device info string and its shown text with sendSelectDevice and hides
// itself. Quitting, or closing it without a choice in any other way, is
// reported with closeUi.
//
// The row of btnNewIp also holds the process's address entry control.

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

#include "discoverytexts.h"
#include "look/framelessmouse.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class IPAddress;
namespace kozu::scanner {
class UdpDiscoverySession;
}
class QStandardItemModel;
class Ui_listDevice;

class listDevice : public QWidget {
    Q_OBJECT

public:
    explicit listDevice(QWidget* parent = nullptr);
    ~listDevice() override;

    listDevice(const listDevice&) = delete;
    listDevice& operator=(const listDevice&) = delete;

    // Removes exact duplicates from `devices` itself (the first stays), shows
    // one row per entry and remembers the list. False, with the rows set so
    // far kept, when an entry cannot be taken apart.
    bool getDevicesToShow(QVector<QString>& devices, QMap<QString, QString> usbIds);
    // Removes every row of the table; the remembered list stays.
    void clearDevicesShow();
    // Re-reads the discovery settings from the main ini in use for a new
    // search; false when they are incomplete.
    bool initFindDevice();
    void initLanguageShow();

    // Screen scaling: the window and its child widgets by the primary
    // screen's logical resolution.
    void refreshDPI();
    void changeObjectSize(const QObject& object, double rate);

    // The frameless window's cursor zones.
    int CalCursorCol(QPoint p);
    int CalCursorPos(QPoint p, int col);
    void setCursorShape(int zone);

#if KOZU_WINDOWS_BUILD
    // The USB lookups of a new search: the fixed device path, then the
    // program's WinUSB interface (without the printer fall-back and without
    // touching the registry). What they find goes to vecDevices.
    void findWinUsbComn();
    void findWinUsbHandleDeviceByGuid();
#else
    // Adds the configured libusb scanner, when present, to vecDevices.
    void findLinuxUsbByLibusb();
#endif

    // State for the owner and for checks.
    QVector<QString> shownDevices() const {
        return m_shownDevices;
    }
    QString chosenName() const {
        return m_chosenName;
    }
    const stListUiLanguageShow& languageTexts() const {
        return m_texts;
    }
    QStringList clientOptions() const {
        return lstClientOptions;
    }
    QStringList queryRequests() const {
        return listQueryRequest;
    }
    QString queryResponse() const {
        return strQueryResponse;
    }
    QString usbVid() const {
        return strVid;
    }
    QMap<QString, QString> usbIdMap() const {
        return mapUsbIds;
    }
    const kozu::scanner::FramelessFrame& frame() const {
        return m_frameless.frame();
    }

signals:
    void sendSelectDevice(QString strDeviceItem, QString strDeviceName);
    void sendShowDevices(QVector<QString> strDevices);
    void closeUi();

private slots:
    // The buttons reach these by name (the form connects them).
    void on_tableView_clicked(QModelIndex index);
    void on_btnChoose_clicked();
    void on_btnClearDevice_clicked();
    void onMinimizeClicked();
    void onMaximizeClicked();
    void on_btnQuit_clicked();
    // A new broadcast search, an address added by hand, forgetting the
    // remembered devices.
    void on_btnFindDevice_clicked();
    void on_btnNewIp_clicked();
    void on_btnClearLastDevice_clicked();
    // The end of the new search.
    void TimerTimeOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeAddressControl();
    void applySkin();

    std::unique_ptr<Ui_listDevice> ui;
    QStandardItemModel* m_model = nullptr;

    // Device info strings of the rows, in row order.
    QVector<QString> m_shownDevices;
    QString m_chosenName;
    bool m_rowClicked = false;
    // Set while the quit button closes the window, which reports it itself.
    bool m_quitting = false;

    QStringList lstClientOptions;
    stListUiLanguageShow m_texts;
    QPointer<IPAddress> m_ipAddress;
    int m_skin = 0;

    // Discovery settings of a new search, and what it finds.
    QStringList listQueryRequest;
    QString strQueryResponse;
    QString strShowAllDevice;
    QString strVid;
    QString strPids;
    QMap<QString, QString> mapUsbIds;
    QVector<QString> vecDevices;
    // The running or last new search (its socket and timer are its children).
    QPointer<kozu::scanner::UdpDiscoverySession> m_discovery;

    kozu::scanner::FramelessMouse m_frameless;
};
