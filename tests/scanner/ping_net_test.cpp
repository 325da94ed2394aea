// The ping check on a real network, in both builds: run only by
// run_ping_netns.sh inside a network namespace it made, joined by a veth pair
// to a namespace where one address answers ping and another, on the same
// link, is held by nobody. A typed address and a remembered device are added
// only when they answer.
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "discoveryboxes.h"
#include "lastdevices.h"
#include "listdevice.h"

namespace {

// How long the device list's own search with its pings may take.
constexpr int kListSearchWaitMs = 20000;

QString answering() {
    return qEnvironmentVariable("KOZU_PING_ANSWERING");
}

QString silent() {
    return qEnvironmentVariable("KOZU_PING_SILENT");
}

// Set by the namespace script; without it this program is on the host.
bool insideTestNamespace() {
    return qEnvironmentVariable("KOZU_PING_NETNS") == QLatin1String("1") &&
           !answering().isEmpty() && !silent().isEmpty();
}

void typeAndAdd(listDevice* list, const QString& address) {
    IPAddress::getInstance()->setIP(address);
    list->findChild<QPushButton*>(QStringLiteral("btnNewIp"))->click();
}

QString manualEntry(const QString& address) {
    return QStringLiteral("net;XXX.RLU-XXX.XXX;") + address;
}

}  // namespace

class PingNetTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!insideTestNamespace()) {
            QSKIP("needs the ping network namespace");
        }
        vonnCommon::setLanguageShow(QStringLiteral("english"));
        QVERIFY(dir.isValid());
        ini = dir.filePath(QStringLiteral("kozuScanConfig.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[BroadCast]\nQueryRequest=NorvaleScannerQuery\n"
                                  "QueryReponsePre=RLU-PV8%RLU-PV6%\n"
                                  "[Show]\nShowAllDevice=no\n"
                                  "[LinuxUsb]\nVid=206D\n"
                                  "[Devices]\ndevice1=RLU-PV8&%1\ndevice2=RLU-PV6&%2\n")
                       .arg(answering(), silent())
                       .toUtf8());
        file.close();
        vonnCommon::setCfgFilePath(ini);
    }

    void pingTellsTheAddressesApart() {
        QVERIFY(vonnCommon::isPingOk(answering()));
        QVERIFY(!vonnCommon::isPingOk(silent()));
    }

    void typedAddressIsAddedOnlyWhenItAnswers() {
        listDevice list;
        QVector<QString> none;
        QVERIFY(list.getDevicesToShow(none, {}));
        kozutest::DiscoveryBoxes boxes;
        typeAndAdd(&list, silent());
        QCOMPARE(boxes.texts, QStringList{silent() + " " + list.languageTexts().strNoNetwork});
        QVERIFY(list.shownDevices().isEmpty());
        typeAndAdd(&list, answering());
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(list.shownDevices(), QVector<QString>{manualEntry(answering())});
    }

    void rememberedDeviceIsOfferedOnlyWhenItAnswers() {
        // The check both searches run on the remembered devices.
        const QVector<QString> offered = kozu::scanner::reachableLastDevicesWaiting(ini, {});
        QCOMPARE(offered,
                 QVector<QString>{kozu::scanner::lastDeviceInfo("RLU-PV8&" + answering())});
    }

#if KOZU_WINDOWS_BUILD
    void listSearchShowsTheAnsweringRememberedDevice() {
        // Nobody answers the broadcast; the list's search then pings the
        // remembered devices and shows the one that answers.
        listDevice list;
        QVector<QString> none;
        QVERIFY(list.getDevicesToShow(none, {}));
        auto* find = list.findChild<QPushButton*>(QStringLiteral("btnFindDevice"));
        find->click();
        QVERIFY(!find->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(find->isEnabled(), kListSearchWaitMs);
        QCOMPARE(list.shownDevices(),
                 QVector<QString>{kozu::scanner::lastDeviceInfo("RLU-PV8&" + answering())});
    }
#endif

private:
    QTemporaryDir dir;
    QString ini;
};

QTEST_MAIN(PingNetTest)
#include "ping_net_test.moc"
