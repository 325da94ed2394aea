// The device list's address added by hand and its clear button for the
// remembered devices, on the offscreen platform. The ping reaches loopback
// only (run inside a network namespace with lo up).
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "discoveryboxes.h"
#include "listdevice.h"

namespace {

// The view has to hold a QStandardItemModel directly: with a proxy in between, the cast would give
// null, and callers use the result unchecked.
QStandardItemModel* modelOf(listDevice* list) {
    return qobject_cast<QStandardItemModel*>(
        list->findChild<QTableView*>(QStringLiteral("tableView"))->model());
}

// Goes through the shared address control and the real button, so the list's own checks run. Cases
// that expect a message create their DiscoveryBoxes first and read the texts from it afterwards.
void typeAndAdd(listDevice* list, const QString& address) {
    IPAddress::getInstance()->setIP(address);
    list->findChild<QPushButton*>(QStringLiteral("btnNewIp"))->click();
}

}  // namespace

class ListDeviceManualTest : public QObject {
    Q_OBJECT

private slots:
    void init() { vonnCommon::setLanguageShow(QStringLiteral("english")); }

    // The first address lacks its last number and is refused as illegal. The second equals the
    // third field of the entry already shown. Neither attempt may change the remembered list.
    void refusesIllegalAndExistingAddresses() {
        listDevice list;
        QVector<QString> devices{QStringLiteral("net;Norvale.RLU-GJ8.A1;127.0.0.10")};
        QVERIFY(list.getDevicesToShow(devices, {}));
        kozutest::DiscoveryBoxes boxes;
        typeAndAdd(&list, QStringLiteral("127.0.0."));
        typeAndAdd(&list, QStringLiteral("127.0.0.10"));
        QCOMPARE(boxes.texts, (QStringList{list.languageTexts().strIllegalIp,
                                           "127.0.0.10 " + list.languageTexts().strDeviceExists}));
        QCOMPARE(list.shownDevices().size(), 1);
    }

    void addsAnAnsweringAddressAfterALongerOne() {
        listDevice list;
        QVector<QString> devices{QStringLiteral("net;Norvale.RLU-GJ8.A1;127.0.0.10")};
        QVERIFY(list.getDevicesToShow(devices, {}));
        // Created after the filling, so the count below covers only the address added by hand.
        QSignalSpy shown(&list, &listDevice::sendShowDevices);
        kozutest::DiscoveryBoxes boxes;
        typeAndAdd(&list, QStringLiteral("127.0.0.1"));
        QVERIFY(boxes.texts.isEmpty());
        const QString manual = QStringLiteral("net;XXX.RLU-XXX.XXX;127.0.0.1");
        QCOMPARE(list.shownDevices().last(), manual);
        // The new row follows the one filled row and shows the whole entry, with placeholders
        // where the device's name would be.
        QCOMPARE(modelOf(&list)->index(1, 0).data().toString(), manual);
        QCOMPARE(shown.count(), 1);
        // The signal carries the complete list, the old entry and the new one, not just the
        // addition.
        QCOMPARE(shown.first().first().value<QVector<QString>>().size(), 2);
    }

    void rowLimitComesAfterThePing() {
        // Both rounds need an address that answers; without one, neither the added row nor the
        // "too many" message could be expected.
        if (!vonnCommon::isPingOk(QStringLiteral("127.0.0.1"))) {
            QSKIP("loopback does not answer this build's ping");
        }
        // The two sides of the limit: 30 rows accept one more and become 31, while 31 rows stay at
        // 31 and give the message.
        for (const int rows : {30, 31}) {
            listDevice list;
            QVector<QString> devices;
            for (int i = 0; i < rows; ++i) {
                devices.append(QStringLiteral("net;Norvale.RLU-GJ8.A%1;127.0.1.%1").arg(i + 1));
            }
            QVERIFY(list.getDevicesToShow(devices, {}));
            kozutest::DiscoveryBoxes boxes;
            typeAndAdd(&list, QStringLiteral("127.0.0.1"));
            if (rows == 30) {
                QCOMPARE(list.shownDevices().size(), 31);
                QVERIFY(boxes.texts.isEmpty());
            } else {
                QCOMPARE(list.shownDevices().size(), 31);
                QCOMPARE(boxes.texts, QStringList{list.languageTexts().strTooMany});
            }
        }
    }

    void clearButtonEmptiesTheRememberedDevices() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("kozuScanConfig.ini"));
        {
            // The inner scope closes the file, so its text is on disk before the list and the
            // button use it.
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Devices]\ndevice1=A&1.1.1.1\ndevice2=B&2.2.2.2\ndevice3=C&3.3.3.3\n");
        }
        vonnCommon::setCfgFilePath(ini);
        listDevice list;
        list.findChild<QPushButton*>(QStringLiteral("btnClearLastDevice"))->click();
        QSettings settings(ini, QSettings::IniFormat);
        for (const char* key : {"Devices/device1", "Devices/device2", "Devices/device3"}) {
            // A missing key also reads as an empty string, so this holds whether the button blanks
            // the values or removes the keys.
            QCOMPARE(settings.value(QLatin1String(key)).toString(), QString());
        }
    }
};

QTEST_MAIN(ListDeviceManualTest)
#include "listdevice_manual_test.moc"
