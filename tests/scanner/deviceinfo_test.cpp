// The protocol client's pure device decisions: device info fields, USB ids,
// device type and send type from the model-family lists, the maker's prefix,
// the client tag and the last-device entry.
#include <gtest/gtest.h>

#include "kozuscanconst.h"
#include "protocol/deviceinfoparse.h"

namespace {

using namespace kozu::scanner;

// Feeds small hand-made inputs to the device functions and compares the results as text. A device
// info string is first split at ';' into three fields; the parser then turns these, with the
// family lists, into address, name, model and device type. The other tests cover the GQ type, the
// send type, the name prefix and the stored texts on their own. No test shares state with another,
// and str() only makes failures readable.
std::string str(const QString& text) {
    return text.toStdString();
}

TEST(DeviceInfoString, FieldsMissingAtTheEndAreEmptyAndExtraOnesIgnored) {
    struct Case {
        const char* info;
        const char* word;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"net;Norvale.RLU-QJ8.A1;192.168.1.20", "net", "Norvale.RLU-QJ8.A1", "192.168.1.20"},
        {"net;Norvale.RLU-QJ8.A1", "net", "Norvale.RLU-QJ8.A1", ""},
        {"net", "net", "", ""},
        {"", "", "", ""},
        {";;", "", "", ""},
        {"linuxUsbKozu;linuxUsbKozu;206d&0275;extra", "linuxUsbKozu", "linuxUsbKozu", "206d&0275"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        const DeviceInfoFields f = splitDeviceInfo(QString::fromUtf8(c.info));
        EXPECT_EQ(str(f.connectType), c.word);
        EXPECT_EQ(str(f.second), c.second);
        EXPECT_EQ(str(f.third), c.third);
    }
}

TEST(DeviceInfoString, UsbIdsFromPathsAndVidPidTexts) {
    // The id is the piece between the first two '#', in upper case: vid_206d&pid_0295 becomes
    // VID_206D&PID_0295, the form the USB lists use.
    EXPECT_EQ(
        str(usbIdFromDevicePath(QStringLiteral(
            R"(\\?\usb#vid_206d&pid_0295#6&2a1b&0&1#{20220726-1019-8888-0000-147258142857})"))),
        "VID_206D&PID_0295");
    EXPECT_EQ(str(usbIdFromVidPid(QStringLiteral("206d&0275"))), "VID_206D&PID_0275");
    // Nothing to form an id from.
    EXPECT_EQ(str(usbIdFromDevicePath(QStringLiteral("/dev/usb/lp0"))), "");
    // Has a piece between two '#' but no product part, so there is still no id.
    EXPECT_EQ(str(usbIdFromDevicePath(QStringLiteral("usb#vid_206d#x"))), "");
    EXPECT_EQ(str(usbIdFromDevicePath(QString())), "");
    EXPECT_EQ(str(usbIdFromVidPid(QStringLiteral("206d"))), "");
}

// Lists as the ini could give them, small enough to read.
ModelFamilyLists lists() {
    ModelFamilyLists l;
    // RHA-V958QH is also in the multi-scan list below, and a device in both must come out as 4,
    // not 2. PID_0295 plays the same part in the USB lists.
    l.tavik = QStringLiteral("Norvale.RLU-PK8.X%Norvale.RHA-V958QH%");
    l.tavikMultiScan = QStringLiteral("Norvale.RHA-V958QH%");
    // One entry lacks the maker's word and one has it, so a match can come through the model or
    // through the full name.
    l.gq = QStringLiteral("RLO-GQ8%Norvale.RHA-J958QH%");
    l.tavikUsb = QStringLiteral("VID_206D&PID_0275%VID_206D&PID_0295%");
    l.tavikUsbMultiScan = QStringLiteral("VID_206D&PID_0295%");
    return l;
}

TEST(DeviceInfoParse, AddressNameModelAndDeviceTypeByConnectionWord) {
    const QString path =
        QStringLiteral(R"(\\?\usb#vid_206d&pid_0295#6&1#{20220726-1019-8888-0000-147258142857})");
    struct Case {
        const char* what;
        QString info;
        // Passed to the parser as a flag; with it set, address and names are expected to stay
        // empty.
        bool noDeviceWord;
        int typeBefore;  // what the GQ test may have left
        const char* address;
        // Filled only for USB connections, from the third field. There the address is the second
        // field, while for "net" the third field is the address and the second the name.
        QString usbName;
        const char* name;
        // "kept" is the value set before the parse, so it marks rows where the model must stay
        // untouched. Otherwise the model is the part after the first '.': Norvale.RLU-PK8.X gives
        // RLU-PK8.
        const char* model;
        // 2 is a Tavik match, 4 a multi-scan match, and 3 the GQ type carried in; 0 means nothing
        // was set before and no list matched.
        int type;
    };
    const Case cases[] = {
        {"net, Tavik", QStringLiteral("net;Norvale.RLU-PK8.X;192.168.1.20"), false, 0,
         "192.168.1.20", "", "Norvale.RLU-PK8.X", "RLU-PK8", 2},
        {"net, name without the maker's word", QStringLiteral("net;RHA-V958QH;10.0.0.7"), false, 0,
         "10.0.0.7", "", "RHA-V958QH", "kept", 4},
        {"net, no family keeps the GQ type", QStringLiteral("net;Norvale.RHA-J958QH.B;10.0.0.8"),
         false, 3, "10.0.0.8", "", "Norvale.RHA-J958QH.B", "RHA-J958QH", 3},
        {"net, a Tavik match replaces the GQ type", QStringLiteral("net;Norvale.RLU-PK8.X;h"),
         false, 3, "h", "", "Norvale.RLU-PK8.X", "RLU-PK8", 2},
        {"net, name without '.' keeps the model", QStringLiteral("net;PLAIN;10.0.0.9"), false, 0,
         "10.0.0.9", "", "PLAIN", "kept", 0},
        {"WinUSB, multi-scan id", QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;") + path,
         false, 0, "scan-winUsbHandle-usb", path, "", "kept", 4},
        {"libusb, Tavik id", QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0275"), false, 0,
         "linuxUsbKozu", "206d&0275", "", "kept", 2},
        {"libusb, unknown id", QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0231"), false, 3,
         "linuxUsbKozu", "206d&0231", "", "kept", 3},
        {"libusb, no '&'", QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d0275"), false, 3,
         "linuxUsbKozu", "206d0275", "", "kept", 3},
        {"USB path without '#'", QStringLiteral("scan-winUsb;scan-winUsb;vid_206d&pid_0275"), false,
         0, "scan-winUsb", "vid_206d&pid_0275", "", "kept", 0},
        {"printer device file", QStringLiteral("linuxUsb;linuxUsb;/dev/usb/lp0"), false, 0,
         "linuxUsb", "/dev/usb/lp0", "", "kept", 0},
        {"no device", QStringLiteral("not-device-connect"), true, 0, "", "", "", "kept", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceInfoFields fields = splitDeviceInfo(c.info);
        ParsedDevice device;
        device.strDeviceModel = QStringLiteral("kept");
        // The parse replaces this value only on a list match: 3 becomes 2 for Norvale.RLU-PK8.X
        // but stays 3 for 206d&0231.
        device.deviceType = c.typeBefore;
        parseDeviceFields(fields, lists(), c.noDeviceWord, device);
        EXPECT_EQ(str(device.usbOrNetAddrInfo), c.address);
        EXPECT_EQ(device.usbName, c.usbName);
        EXPECT_EQ(str(device.deviceNameLocal), c.name);
        EXPECT_EQ(str(device.strDeviceModel), c.model);
        EXPECT_EQ(device.deviceType, c.type);
    }
}

TEST(DeviceInfoParse, GqByNameOrModelTypeAsSubstrings) {
    struct Case {
        const char* what;
        const char* model;
        const char* name;
        int type;
    };
    // The name or the model must occur inside the list text. Norvale.RLO-GQ8 does not, so that row
    // matches through its model RLO-GQ8. An empty string occurs in any text, so an empty model
    // must not count as a match, and an empty name ends the test with the type unchanged.
    const Case cases[] = {
        {"name in the list", "", "Norvale.RHA-J958QH", 3},
        {"model in the list", "RLO-GQ8", "Norvale.RLO-GQ8", 3},
        {"neither", "RLU-QJ8", "Norvale.RLU-QJ8", 0},
        {"no name stops the test", "RLO-GQ8", "", 0},
        {"no model and the name not listed", "", "Norvale.RLU-QJ8", 0},
        {"case counts", "rlo-gq8", "Norvale.rlo-gq8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gqType(lists().gq, QString::fromUtf8(c.model), QString::fromUtf8(c.name), 0),
                  c.type);
    }
}

TEST(DeviceInfoParse, SendTypeMarksNamedSafeDevices) {
    struct Case {
        const char* info;
        int sendType;
    };
    // The device's name is searched for inside the safe list, not the other way round, so a
    // shorter name such as RLU-HJ85 still matches, while Norvale.RLU-QJ8.A gives 0. All three
    // fields must be present before the name is looked at.
    const Case cases[] = {
        {"net;Norvale.RLU-HJ85;10.0.0.1", 1},
        {"net;Norvale.RLU-HU85;10.0.0.1", 1},
        {"net;RLU-HJ85;10.0.0.1", 1},  // part of a listed name
        {"net;Norvale.RLU-QJ8.A;10.0.0.1", 0},
        {"net;Norvale.RLU-HJ85", 0},  // too few fields
        {"net;;10.0.0.1", 0},         // no name is no safe device
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        EXPECT_EQ(sendTypeFor(QString::fromUtf8(c.info), DEIVEC_NAME_SAFE), c.sendType);
    }
}

TEST(DeviceNamePrefix, ReportedNamesAndNamesOfDevicesAddedByHand) {
    struct Case {
        const char* name;
        const char* reported;  // withMakerPrefix
        const char* manual;    // withMakerPrefixManual
    };
    // Both functions must agree on each row. The model part is matched in any case, as rha-gj6
    // gets the prefix, but the maker's word is matched exactly, so norvale.RLU-QJ8 gets a second
    // one. XGJ-100 contains GJ and is still left alone.
    const Case cases[] = {
        {"Norvale.RLU-QJ8.A1", "Norvale.RLU-QJ8.A1", "Norvale.RLU-QJ8.A1"},
        {"RHA-V958QH", "Norvale.RHA-V958QH", "Norvale.RHA-V958QH"},
        {"RLU-GJ8Z", "Norvale.RLU-GJ8Z", "Norvale.RLU-GJ8Z"},
        {"rha-gj6", "Norvale.rha-gj6", "Norvale.rha-gj6"},
        {"XGJ-100", "XGJ-100", "XGJ-100"},
        // The maker's word is never put in front twice.
        {"Norvale.RLU-GJ8Z.A1", "Norvale.RLU-GJ8Z.A1", "Norvale.RLU-GJ8Z.A1"},
        {"norvale.RLU-QJ8", "Norvale.norvale.RLU-QJ8", "Norvale.norvale.RLU-QJ8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(withMakerPrefix(QString::fromUtf8(c.name))), c.reported);
        EXPECT_EQ(str(withMakerPrefixManual(QString::fromUtf8(c.name))), c.manual);
    }
}

TEST(DeviceSetupTexts, ClientTagAndLastDeviceEntry) {
    EXPECT_EQ(str(clientTagFor(QStringLiteral("office-pc"), QStringLiteral("V6.1.59"))),
              "office-pc@vonn_V6.1.59");
    // If either part is missing the whole tag is empty, rather than a half such as
    // "@vonn_V6.1.59".
    EXPECT_EQ(str(clientTagFor(QString(), QStringLiteral("V6.1.59"))), "");
    EXPECT_EQ(str(clientTagFor(QStringLiteral("office-pc"), QString())), "");

    const QString name = QStringLiteral("Norvale.RLU-QJ8.A1");
    // The new name replaces what stands before the first '&', and the address after it is kept.
    EXPECT_EQ(str(lastDeviceEntry(QStringLiteral("old&10.0.0.5"), name)),
              "Norvale.RLU-QJ8.A1&10.0.0.5");
    // Anything from a second '&' on is dropped.
    EXPECT_EQ(str(lastDeviceEntry(QStringLiteral("old&10.0.0.5&x"), name)),
              "Norvale.RLU-QJ8.A1&10.0.0.5");
    // An empty address still makes an entry, as the '&' is there; without one, as in "old", the
    // result is empty.
    EXPECT_EQ(str(lastDeviceEntry(QStringLiteral("&"), name)), "Norvale.RLU-QJ8.A1&");
    EXPECT_EQ(str(lastDeviceEntry(QStringLiteral("old"), name)), "");
    EXPECT_EQ(str(lastDeviceEntry(QString(), name)), "");
}

}  // namespace
