// The connection chooser on a real network: run only by
// run_portchoose_netns.sh inside a network namespace it made, with simulated
// devices answering discovery from a second namespace over a veth pair. The
// search lists our maker's device with its model and address and nothing
// else, after a USB scanner on the device bus; OK takes it; a typed address
// is taken only when it answers a ping.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/vonncommon.h"
#include "devicebus/devicebus.h"
#include "kozuscanconst.h"
#include "modalboxes.h"
#include "portChoose/formportchoose.h"

namespace {

// A search ends half a second after the first reply, or after 4 s.
constexpr int kSearchWaitMs = 8000;
// Two echo requests a second apart, or the ping's own bound.
constexpr int kPingWaitMs = 15000;

QString device() {
    return qEnvironmentVariable("KOZU_PORTCHOOSE_DEVICE");
}

QString silent() {
    return qEnvironmentVariable("KOZU_PORTCHOOSE_SILENT");
}

bool insideTestNamespace() {
    return qEnvironmentVariable("KOZU_PORTCHOOSE_NETNS") == QLatin1String("1") &&
           !device().isEmpty() && !silent().isEmpty();
}

QString iniValue(const QString& path, const QString& key) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(key).toString();
}

}  // namespace

class PortChooseNetTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString ini;
    QPointer<formPortChoose> window;

private slots:
    void init() {
        if (!insideTestNamespace()) {
            QSKIP("needs the connection chooser's network namespace");
        }
        QVERIFY(dir.isValid());
        ini = dir.filePath(kozuScanConfig);
        QSettings seed(ini, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Devices/deviceType"), QStringLiteral("USB"));
        seed.setValue(QStringLiteral("Devices/device1"), QStringLiteral("RLU-PK8&10.0.0.1"));
        seed.sync();
        vonnCommon::setCfgFilePath(ini);
        vonnCommon::setLanguageShow(QStringLiteral("english"));
        vonnCommon::setQueryRequest(QStringLiteral("query"));
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
        vonnCommon::setLinuxUsbIdMap({{QStringLiteral("0295"), QStringLiteral("RLU-QJ8")}});
        window = formPortChoose::getInstance();
    }
    void cleanup() {
        delete window.data();
        kozu::platform::bus::DeviceBus::instance().clear();
    }

    // The device answers on both broadcast destinations: one entry, with the
    // model and the address. The name with an empty second part and the one
    // with a ';' are not listed. OK takes the entry and stores the mode.
    void searchListsDeviceAndOkTakesIt() {
        formPortChoose* w = window.data();
        w->slotSetUiShow(PORT_AUTOFIND);
        w->show();
        auto* list = w->findChild<QComboBox*>(QStringLiteral("comAutoFindDevices"));
        kozutest::ModalBoxes boxes;
        w->findChild<QPushButton*>(QStringLiteral("btnAutoFindUpdate"))->click();
        QVERIFY(w->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isBusy(), kSearchWaitMs);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));

        const QString info = QStringLiteral("net;NORVALE.RLU-PV8.a1b2c3;") + device();
        QCOMPARE(w->autoFindDevices(), QVector<QString>{info});
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentText(), QStringLiteral("RLU-PV8 ") + device());

        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        w->on_btnOk_clicked();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first(), (QVariantList{PORT_AUTOFIND, NET_CONNECT, info,
                                               QStringLiteral("RLU-PV8 ") + device()}));
        QCOMPARE(w->connectType(), NET_CONNECT);
        QVERIFY(!w->isVisible());
        QCOMPARE(list->count(), 0);
        QCOMPARE(iniValue(ini, "Devices/deviceType"), PORT_AUTOFIND);
        QCOMPARE(iniValue(ini, "Devices/manualIpDevice"), QString());
        QCOMPARE(iniValue(ini, "Devices/device1"), QStringLiteral("RLU-PK8&10.0.0.1"));
    }

    // A USB scanner on the device bus comes first in the search's list, with
    // its model; OK on it sends the USB device with its connection word.
    void searchListsUsbScannerFirst() {
        kozu::platform::bus::SimDevice usb;
        usb.instanceId = "USB\\VID_206D&PID_0295\\SIM0001";
        usb.interfaceGuids = {strWinUsbGuid.toStdString()};
        kozu::platform::bus::DeviceBus::instance().plug(usb);
        const QString usbInfo = QStringLiteral(
            "scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#vid_206d&pid_0295#sim0001#{20220726-1019-"
            "8888-0000-147258142857}");
        formPortChoose* w = window.data();
        w->slotSetUiShow(PORT_AUTOFIND);
        w->show();
        auto* list = w->findChild<QComboBox*>(QStringLiteral("comAutoFindDevices"));
        kozutest::ModalBoxes boxes;
        w->findChild<QPushButton*>(QStringLiteral("btnAutoFindUpdate"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isBusy(), kSearchWaitMs);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));

        const QString netInfo = QStringLiteral("net;NORVALE.RLU-PV8.a1b2c3;") + device();
        QCOMPARE(w->autoFindDevices(), (QVector<QString>{usbInfo, netInfo}));
        QCOMPARE(w->usbDevices(), QVector<QString>{usbInfo});
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("scan-winUsbHandle-usb RLU-QJ8"));
        QCOMPARE(list->itemText(1), QStringLiteral("RLU-PV8 ") + device());

        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        list->setCurrentIndex(0);
        w->on_btnOk_clicked();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first(), (QVariantList{PORT_AUTOFIND, WIN_USB_CONNECT, usbInfo,
                                               QStringLiteral("scan-winUsbHandle-usb RLU-QJ8")}));
        QCOMPARE(iniValue(ini, "Devices/deviceType"), PORT_AUTOFIND);
    }

    // A typed address that answers is taken; one that does not says so and
    // sends nothing.
    void typedAddressPinged() {
        formPortChoose* w = window.data();
        w->slotSetUiShow(PORT_MANUALIP);
        w->show();
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        kozutest::ModalBoxes boxes;
        auto* field = w->findChild<QLineEdit*>(QStringLiteral("leIp"));
        field->setText(silent());
        w->on_btnOk_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kPingWaitMs);
        QCOMPARE(boxes.texts.first(),
                 QStringLiteral("Scanner not connected Please check if the power is turned on, "
                                "Please check if the network connection is normal, "));
        QCOMPARE(chosen.count(), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(iniValue(ini, "Devices/deviceType"), QStringLiteral("USB"));

        field->setText(device());
        w->on_btnOk_clicked();
        const QString manual = QStringLiteral("net;XXX.RLU-XXX.XXX;") + device();
        QTRY_COMPARE_WITH_TIMEOUT(chosen.count(), 1, kPingWaitMs);
        QCOMPARE(chosen.first().at(2).toString(), manual);
        QCOMPARE(iniValue(ini, "Devices/manualIpDevice"), manual);
        QCOMPARE(iniValue(ini, "Devices/device1"), QString());
    }
};

QTEST_MAIN(PortChooseNetTest)
#include "portchoose_net_test.moc"
