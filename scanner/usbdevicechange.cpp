/*
 * Decodes device-change records from raw bytes and compares the USB ids found in device paths.
 * recordSize gives the length a header claims, and readDeviceChangeRecord checks the bytes against
 * it. Its result is a device path, which idsOfUsbPath and sameUsbDevice take further, or a unit
 * mask for firstDriveFromMask. No state is kept, and a record that fails a check comes back as the
 * default Broken one.
 */
#include "usbdevicechange.h"

#include <QStringList>

namespace kozu::scanner::usbchange {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kNameOffset = 28;  // after the header and the class GUID
constexpr std::size_t kMaskOffset = 12;
constexpr std::size_t kFlagsOffset = 16;
constexpr std::size_t kVolumeBytes = 18;  // header, mask, flags
constexpr int kDriveLetters = 26;
constexpr int kIdChars = 4;

// Built byte by byte, so neither alignment nor the host's byte order matters: 12 00 00 00 (hex)
// gives 0x12. The caller must have checked that four bytes from `at` on are there.
std::uint32_t u32At(const unsigned char* bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t u16At(const unsigned char* bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::uint32_t recordSize(const unsigned char* bytes, std::size_t available) {
    if (!bytes || available < kHeaderBytes) {
        return 0;
    }
    // This is the header's claim and may be larger than `available`; it says nothing about how
    // many bytes can be read.
    return u32At(bytes, 0);
}

DeviceChangeRecord readDeviceChangeRecord(const unsigned char* bytes, std::size_t size) {
    DeviceChangeRecord record;
    // The order counts: the null and length tests must pass before u32At reads the first four
    // bytes.
    if (!bytes || size < kHeaderBytes || size > kMaxRecordBytes || u32At(bytes, 0) != size) {
        return record;
    }
    const std::uint32_t kind = u32At(bytes, 4);
    if (kind == kDeviceInterfaceRecord) {
        if (size < kNameOffset) {
            return record;
        }
        QString path;
        // `at + 1 < size` keeps both bytes of a unit inside the record. With size 31 the unit at
        // 28 is read and the odd byte at 30 is left; with size 28 the path is empty.
        for (std::size_t at = kNameOffset; at + 1 < size; at += 2) {
            const char16_t unit = u16At(bytes, at);
            if (unit == 0) {
                break;
            }
            path.append(QChar(unit));
        }
        record.kind = DeviceChangeRecord::Kind::DeviceInterface;
        record.devicePath = path;
        return record;
    }
    if (kind == kVolumeRecord) {
        if (size < kVolumeBytes) {
            return record;
        }
        record.kind = DeviceChangeRecord::Kind::Volume;
        record.unitMask = u32At(bytes, kMaskOffset);
        record.flags = u16At(bytes, kFlagsOffset);
        return record;
    }
    record.kind = DeviceChangeRecord::Kind::Other;
    return record;
}

PathIds idsOfUsbPath(const QString& path) {
    PathIds ids;
    const QStringList fields = path.split(QLatin1Char('#'));
    if (fields.size() < 2) {
        return ids;
    }
    ids.hasHash = true;
    const QStringList parts = fields.at(1).split(QLatin1Char('&'));
    if (parts.size() < 2) {
        return ids;
    }
    ids.hasAmp = true;
    // "VID_206D&PID_0231" gives "206D" and "0231"; a further part such as "MI_00" is not looked
    // at. right() returns a shorter part whole.
    ids.vid = parts.at(0).right(kIdChars);
    ids.pid = parts.at(1).right(kIdChars);
    return ids;
}

bool sameUsbDevice(const PathIds& ids, const QString& usbVid, const QString& usbPid) {
    // The empty tests matter: a path like "x#&" yields two empty ids, which would equal unset VID
    // and PID texts.
    return ids.hasAmp && !usbVid.isEmpty() && !usbPid.isEmpty() &&
           ids.vid.compare(usbVid, Qt::CaseInsensitive) == 0 &&
           ids.pid.compare(usbPid, Qt::CaseInsensitive) == 0;
}

char firstDriveFromMask(unsigned long unitMask) {
    int drive = 0;
    // Mask 0x0C has bits 2 and 3 set; the loop stops at 2 and the result is 'C'. With no drive bit
    // set it runs to 26, and 'A' + 26 is '['.
    for (; drive < kDriveLetters; ++drive) {
        if (unitMask & (1UL << drive)) {
            break;
        }
    }
    return static_cast<char>('A' + drive);
}

}  // namespace kozu::scanner::usbchange
