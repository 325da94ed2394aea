/*
 * Enumerates the present USB printers and keeps those whose vendor and product ids pass a filter.
 * Ids are cut from fixed positions in the upper-cased instance id, and the first filter entry that
 * fits supplies the known-model row. The filter list can come from the known-model table or be
 * built by the caller.
 */
#include "brelusbprinters.h"

#include <QDebug>
#include <cstring>

#include "brelhandles.h"
#include "win/winsetupapi.h"
#include "win/winusbprint.h"

using namespace kozu::platform::win;

namespace {

// Size of the buffer the instance id is read into.
constexpr DWORD kInstanceIdBufferSize = 260;

// Layout of a USB instance id, "USB\VID_vvvv&PID_pppp...".
const QString kUsbVidPrefix = QStringLiteral("USB\\VID_");
// "USB\VID_" takes positions 0 to 7, so in "USB\VID_2961&PID_0001" the vendor id fills 8 to 11,
// "&" is at 12, "PID_" starts at 13 and the product id at 17.
constexpr int kVidAt = 8;
constexpr int kAmpersandAt = 12;
constexpr int kPidPrefixAt = 13;
constexpr int kPidAt = 17;
constexpr int kIdLength = 4;

// Expects upper-case text on both sides, as the comparisons are exact. An id too short for the
// layout yields short or empty pieces and fails the fixed "&" and "PID_" tests.
bool matches(const CbrelUsbFilter& filter, const QString& upperId, const QString& vid,
             const QString& pid) {
    return upperId.startsWith(kUsbVidPrefix, Qt::CaseSensitive) && vid == filter.vidpid.vid &&
           upperId.mid(kAmpersandAt, 1) == QLatin1String("&") &&
           upperId.mid(kPidPrefixAt, kIdLength) == QLatin1String("PID_") &&
           (filter.vidpid.pid.isEmpty() || pid == filter.vidpid.pid);
}

}  // namespace

QList<CbrelUsbFilter> knownModelFilters() {
    QList<CbrelUsbFilter> filters;
    for (const CbrelKnownModel& row : knownModels()) {
        CbrelUsbFilter filter(row.vidpid.vid, row.vidpid.pid);
        // Stores the row's address, not a copy, so the table must outlive the filters and the
        // device records made from them.
        filter.knownModel = &row;
        filters.append(filter);
    }
    return filters;
}

QMap<QString, CbrelUsbDevKnInfo> enumUsbPrinters(const QList<CbrelUsbFilter>& filters) {
    QMap<QString, CbrelUsbDevKnInfo> result;
    CbrelDevInfoList set(SetupDiGetClassDevsA(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                              DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
    // A failed query returns an empty map, which the caller cannot tell from having no printers
    // connected.
    if (!set.valid()) {
        qDebug() << "(brel)获取系统设备列表失败";
        return result;
    }
    SP_DEVINFO_DATA element;
    std::memset(&element, 0, sizeof element);
    // SetupAPI requires the structure's size to be filled in before the first enumeration call.
    element.cbSize = sizeof element;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set.get(), index, &element); ++index) {
        char buffer[kInstanceIdBufferSize] = {};
        if (!SetupDiGetDeviceInstanceIdA(set.get(), &element, buffer, sizeof buffer, nullptr)) {
            qDebug() << "(brel)获取设备识别字符串失败";
            // One unreadable id ends the whole enumeration; the printers found so far are still
            // returned.
            return result;
        }
        const QString instanceId = QString::fromUtf8(buffer, int(qstrnlen(buffer, sizeof buffer)));
        // The upper-case copy serves only the matching. The key and the record keep the system's
        // spelling.
        const QString upperId = instanceId.toUpper();
        const QString vid = upperId.mid(kVidAt, kIdLength);
        const QString pid = upperId.mid(kPidAt, kIdLength);
        for (const CbrelUsbFilter& filter : filters) {
            if (!matches(filter, upperId, vid, pid)) {
                continue;
            }
            CbrelUsbDevKnInfo info;
            info.vidpid = CbrelVIDPID(vid, pid);
            info.knownModel = filter.knownModel;
            info.instanceId = instanceId;
            result.insert(instanceId, info);
            // Order in the filter list matters: a vendor-only entry placed before one for a
            // specific product would take that product's devices.
            break;
        }
    }
    return result;
}
