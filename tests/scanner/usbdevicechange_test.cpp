// The main window's reading of USB device changes: notification records laid
// out byte by byte, the ids in a USB device path, the check that a device is
// the one in use, and drive letters from volume unit masks.
#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

#include "usbdevicechange.h"

namespace {

using namespace kozu::scanner::usbchange;
using Kind = DeviceChangeRecord::Kind;

void putU32(QByteArray& bytes, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        bytes.append(char(value >> (8 * i)));
    }
}

// A record: the header (its size filled in at the end unless given), then
// the body.
QByteArray record(quint32 kind, const QByteArray& body, qint64 sizeField = -1) {
    QByteArray bytes;
    putU32(bytes, 0);
    putU32(bytes, kind);
    putU32(bytes, 0);
    bytes += body;
    const quint32 size = sizeField < 0 ? quint32(bytes.size()) : quint32(sizeField);
    QByteArray sized;
    putU32(sized, size);
    bytes.replace(0, 4, sized);
    return bytes;
}

// Class GUID bytes (any) and a UTF-16LE path with or without its NUL.
QByteArray interfaceBody(const QString& path, bool nul = true) {
    QByteArray body(16, '\x5a');
    for (const QChar c : path) {
        body.append(char(c.unicode() & 0xff));
        body.append(char(c.unicode() >> 8));
    }
    if (nul) {
        body.append(2, '\0');
    }
    return body;
}

QByteArray volumeBody(quint32 mask, quint16 flags) {
    QByteArray body;
    putU32(body, mask);
    body.append(char(flags & 0xff));
    body.append(char(flags >> 8));
    body.append(2, '\0');  // padding to 20 bytes
    return body;
}

DeviceChangeRecord read(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    return readDeviceChangeRecord(data, recordSize(data, size_t(bytes.size())));
}

TEST(UsbDeviceChange, RecordsReadByteByByte) {
    const QString path = QString::fromUtf8(R"(\\?\USB#VID_206D&PID_0231#KZ0001#{a5dcbf10})");
    const QByteArray arrival = record(5, interfaceBody(path));
    ASSERT_EQ(arrival.size(), 12 + 16 + 2 * path.size() + 2);
    DeviceChangeRecord change = read(arrival);
    EXPECT_EQ(change.kind, Kind::DeviceInterface);
    EXPECT_EQ(change.devicePath, path);

    // A path that fills the record without its NUL ends at the record's end.
    change = read(record(5, interfaceBody(QStringLiteral("usb#a&b"), false)));
    EXPECT_EQ(change.devicePath, QStringLiteral("usb#a&b"));
    // The path ends at its NUL, whatever follows.
    change = read(record(5, interfaceBody(QStringLiteral("x#y")) + QByteArray("zz\0\0", 4)));
    EXPECT_EQ(change.devicePath, QStringLiteral("x#y"));
    // Non-ASCII UTF-16 units come through.
    change = read(record(5, interfaceBody(QString::fromUtf8("usb#vid_206d&pid_0231#设备"))));
    EXPECT_EQ(change.devicePath, QString::fromUtf8("usb#vid_206d&pid_0231#设备"));

    change = read(record(2, volumeBody(0x4, 0)));
    EXPECT_EQ(change.kind, Kind::Volume);
    EXPECT_EQ(change.unitMask, 0x4u);
    EXPECT_EQ(change.flags, 0);
    change = read(record(2, volumeBody(0x10, 1)));
    EXPECT_EQ(change.flags, kMediaFlag);
    EXPECT_EQ(read(record(3, QByteArray(8, '\0'))).kind, Kind::Other);
}

TEST(UsbDeviceChange, BrokenRecordsAreNotRead) {
    const QByteArray good = record(5, interfaceBody(QStringLiteral("usb#a&b")));
    const auto* data = reinterpret_cast<const unsigned char*>(good.constData());
    struct Case {
        const char* what;
        DeviceChangeRecord change;
    } cases[] = {
        {"size field beyond the bytes", readDeviceChangeRecord(data, size_t(good.size()) - 1)},
        {"shorter than a header", read(QByteArray(8, '\x05'))},
        {"header size below the header", read(record(5, QByteArray(), 4))},
        {"interface record without its GUID", read(record(5, QByteArray(10, '\0')))},
        {"volume record without its flags", read(record(2, QByteArray(4, '\0')))},
        {"beyond the cap", read(record(5, QByteArray(int(kMaxRecordBytes), 'a')))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.change.kind, Kind::Broken) << c.what;
    }
    EXPECT_EQ(recordSize(data, 11), 0u);
}

TEST(UsbDeviceChange, IdsOfDevicePaths) {
    struct Case {
        const char* path;
        bool hash;
        bool amp;
        const char* vid;
        const char* pid;
    } cases[] = {
        {R"(\\?\USB#VID_206D&PID_0231#KZ0001#{a5dcbf10})", true, true, "206D", "0231"},
        {R"(\\?\usb#vid_206d&pid_0275&mi_00#7&1#{x})", true, true, "206d", "0275"},
        {R"(\\?\HID#VID_046D&PID_C077#{x})", true, true, "046D", "C077"},
        {"no hash here", false, false, "", ""},
        {R"(\\?\STORAGE#Volume#{x})", true, false, "", ""},
    };
    for (const auto& c : cases) {
        const PathIds ids = idsOfUsbPath(QString::fromLatin1(c.path));
        EXPECT_EQ(ids.hasHash, c.hash) << c.path;
        EXPECT_EQ(ids.hasAmp, c.amp) << c.path;
        EXPECT_EQ(ids.vid, QLatin1String(c.vid)) << c.path;
        EXPECT_EQ(ids.pid, QLatin1String(c.pid)) << c.path;
    }
}

TEST(UsbDeviceChange, OnlyTheDeviceInUseCounts) {
    struct Case {
        const char* path;
        bool same;
    } cases[] = {
        {R"(\\?\USB#VID_206D&PID_0231#KZ0001#{x})", true},
        {R"(\\?\usb#vid_206d&pid_0231#kz0001#{x})", true},   // any letter case
        {R"(\\?\USB#VID_206D&PID_0275#KZ0002#{x})", false},  // another product of the maker
        {R"(\\?\HID#VID_046D&PID_C077#1#{x})", false},       // a mouse
        {R"(\\?\USB#VID_206D#KZ0001#{x})", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameUsbDevice(idsOfUsbPath(QString::fromLatin1(c.path)), "206D", "0231"), c.same)
            << c.path;
    }
    // Without a USB device in use nothing is it.
    EXPECT_FALSE(sameUsbDevice(idsOfUsbPath(R"(x#&#y)"), "", ""));
}

TEST(UsbDeviceChange, DriveLettersFromUnitMasks) {
    struct Case {
        unsigned long mask;
        char letter;
    } cases[] = {
        {0x1, 'A'},       {0x4, 'C'}, {0x6, 'B'},  // the lowest set bit
        {1UL << 25, 'Z'}, {0x0, '['}, {1UL << 26, '['}, {0xFC000000, '['}, {0xFFFFFFFF, 'A'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstDriveFromMask(c.mask), c.letter) << std::hex << c.mask;
    }
}

}  // namespace
