// The remembered network devices: the slot rule, the found test and the ini.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "lastdevices.h"

namespace {

using kozu::scanner::recordedLastDevices;

TEST(LastDevices, SlotTable) {
    struct Case {
        QStringList before;
        const char* entry;
        QStringList after;
    };
    const Case cases[] = {
        {{"", "", ""}, "A&1.1.1.1", {"A&1.1.1.1", "", ""}},
        {{"A&1", "", ""}, "B&2", {"A&1", "B&2", ""}},
        // Already remembered: nothing moves.
        {{"A&1", "B&2", "C&3"}, "B&2", {"A&1", "B&2", "C&3"}},
        // device1 empty: fills it, nothing shifts.
        {{"", "B&2", "C&3"}, "N&9", {"N&9", "B&2", "C&3"}},
        // device3 empty: shift, device3 gets the old device2.
        {{"A&1", "B&2", ""}, "N&9", {"N&9", "A&1", "B&2"}},
        // All in use: the old device3 is dropped.
        {{"A&1", "B&2", "C&3"}, "N&9", {"N&9", "A&1", "B&2"}},
        // A leading part of a stored entry is a new entry.
        {{"M&192.168.1.10", "", ""}, "M&192.168.1.1", {"M&192.168.1.10", "M&192.168.1.1", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordedLastDevices(c.before, c.entry), c.after) << c.entry;
    }
}

TEST(LastDevices, FoundTestAndOfferedName) {
    const QVector<QString> found{"linuxUsbKozu;x;10.0.0.5", "net;NORVALE.RLU-PJ8.aa;10.0.0.7"};
    // Only a network element counts; a USB element sharing the address does not.
    EXPECT_FALSE(kozu::scanner::lastDeviceAlreadyFound("RLU-PJ8&10.0.0.5", found));
    EXPECT_TRUE(kozu::scanner::lastDeviceAlreadyFound("RLU-PJ8&10.0.0.7", found));
#if KOZU_WINDOWS_BUILD
    EXPECT_TRUE(kozu::scanner::lastDeviceAlreadyFound("OTHER&10.0.0.7", found));
#else
    EXPECT_FALSE(kozu::scanner::lastDeviceAlreadyFound("OTHER&10.0.0.7", found));
#endif
    EXPECT_EQ(kozu::scanner::lastDeviceInfo("RLU-PJ8&192.168.1.20"),
              QStringLiteral("net;Norvale.RLU-PJ8.xxx;192.168.1.20"));
}

TEST(LastDevices, IniRecordCheckAndClear) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("kozuScanConfig.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Devices]\ndevice1=\ndevice2=\ndevice3=\n");
    }
    kozu::scanner::writeChosenDevice(ini, "a1b2", "10.0.0.7", "RLU-PJ8&10.0.0.7");
    kozu::scanner::writeChosenDevice(ini, "c3d4", "10.0.0.8", "RLU-PV8&10.0.0.8");
    kozu::scanner::writeChosenDevice(ini, "e5", "10.0.0.9", "bad-entry");
    {
        QSettings settings(ini, QSettings::IniFormat);
        EXPECT_EQ(settings.value("WakeUp/Mac").toString(), "e5");
        EXPECT_EQ(settings.value("Devices/device1").toString(), "bad-entry");
        EXPECT_EQ(settings.value("Devices/device2").toString(), "RLU-PJ8&10.0.0.7");
        EXPECT_EQ(settings.value("Devices/device3").toString(), "RLU-PV8&10.0.0.8");
    }
    // The found one and the entry without "&" are never pinged; the rest in order.
    QStringList pinged;
    const auto reachable = kozu::scanner::reachableLastDevices(
        ini, {"net;NORVALE.RLU-PJ8.aa;10.0.0.7"}, [&](const QString& address) {
            pinged.append(address);
            return true;
        });
    EXPECT_EQ(pinged, QStringList{"10.0.0.8"});
    EXPECT_EQ(reachable, QVector<QString>{"net;Norvale.RLU-PV8.xxx;10.0.0.8"});

    EXPECT_TRUE(kozu::scanner::clearLastDevices(ini));
    EXPECT_TRUE(kozu::scanner::reachableLastDevices(ini, {}, [](const QString&) {
                    return true;
                }).isEmpty());
    // A vanished ini: nothing checked, nothing written.
    QFile::remove(ini);
    EXPECT_TRUE(kozu::scanner::reachableLastDevices(ini, {}, [](const QString&) {
                    return true;
                }).isEmpty());
    EXPECT_FALSE(kozu::scanner::clearLastDevices(ini));
    kozu::scanner::writeChosenDevice(ini, "m", "1.2.3.4", "X&1.2.3.4");
    EXPECT_FALSE(QFile::exists(ini));
}

}  // namespace
