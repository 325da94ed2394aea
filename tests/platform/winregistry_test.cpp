// The registry as the settings class in native format sees it: reads,
// writes held until sync, list values and refused writes.
#include <gtest/gtest.h>

#include <string>

#include "devicebus/devicebus.h"
#include "win/winregistry.h"

namespace {

using kozu::platform::win::NativeSettings;
namespace bus = kozu::platform::bus;

const QString kKey = QStringLiteral(R"(HKEY_LOCAL_MACHINE\SYSTEM\Test\Dev\Device Parameters)");

TEST(NativeSettings, ListsWritesAndRefusedWrites) {
    bus::DeviceBus& theBus = bus::DeviceBus::instance();
    theBus.clear();
    theBus.setRegistryValue(kKey.toStdString(), "Name", bus::RegistryValue::ofText("x"));
    theBus.setRegistryValue(kKey.toStdString() + "\\Sub", "Count", bus::RegistryValue::ofNumber(3));
    {
        NativeSettings settings(kKey);
        EXPECT_EQ(settings.allKeys(), QStringList({"Name", "Sub/Count"}));
        settings.setValue("Guids", QStringList{"{a}", "{b}"});
        settings.setValue("Text", QStringLiteral("t"));
        // Pending values read as set and are listed, but are not written yet.
        EXPECT_EQ(settings.value("guids").toStringList(), QStringList({"{a}", "{b}"}));
        EXPECT_FALSE(theBus.registryValue(kKey.toStdString(), "Guids"));
        settings.sync();
        EXPECT_EQ(settings.status(), NativeSettings::Status::NoError);
    }
    const auto list = theBus.registryValue(kKey.toStdString(), "GUIDS");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->kind, bus::RegistryValue::Kind::TextList);
    EXPECT_EQ(list->texts, std::vector<std::string>({"{a}", "{b}"}));
    EXPECT_EQ(NativeSettings(kKey).value("Text").toString(), "t");
    EXPECT_EQ(NativeSettings(kKey).value("Sub\\Count", 7).toUInt(), 7u);

    // A refused write leaves the value out and the status in error; the
    // other writes of the same sync still happen. The destructor syncs too.
    int asked = 0;
    theBus.setRegistryWriteRefusal([&](const std::string&, const std::string& name) {
        ++asked;
        return name == "Locked";
    });
    {
        NativeSettings settings(kKey);
        settings.setValue("Locked", QStringLiteral("1"));
        settings.setValue("Free", QStringLiteral("2"));
        settings.sync();
        EXPECT_EQ(settings.status(), NativeSettings::Status::AccessError);
        settings.sync();
        EXPECT_EQ(settings.status(), NativeSettings::Status::AccessError);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(theBus.registryValue(kKey.toStdString(), "Locked"));
    EXPECT_TRUE(theBus.registryValue(kKey.toStdString(), "Free"));
    {
        NativeSettings settings(kKey);
        settings.setValue("Late", QStringLiteral("3"));
    }
    EXPECT_TRUE(theBus.registryValue(kKey.toStdString(), "Late"));
    theBus.clear();
}

}  // namespace
