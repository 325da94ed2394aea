/*
 * Turns the text given for a WinUSB device into a path, either by returning it unchanged or by
 * looking up the present interfaces of a GUID. The lookup asks Windows for the list's length,
 * fetches the list and splits it into paths, of which the first is used. Failures end in an empty
 * string, with only console or log output to tell them apart.
 */
#include "kozumfpwinusbpath.h"

#include <QDebug>

#include <cstdio>
#include <vector>

#include "kozulog.h"
#include "win/wincfgmgr.h"
#include "win/wincombase.h"

namespace kozu::winusb {

namespace {

using namespace kozu::platform::win;

// The list's paths in order; false when any step failed.
bool presentInterfaces(const QString& guidText, std::vector<QString>* paths) {
    GUID guid{};
    const std::wstring wideGuid = guidText.toStdWString();
    if (CLSIDFromString(wideGuid.c_str(), &guid) != NOERROR) {
        std::printf("Fail to convert GUID from string");
        std::fflush(stdout);
        return false;
    }
    ULONG length = 0;
    if (CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr,
                                           CM_GET_DEVICE_INTERFACE_LIST_PRESENT) != CR_SUCCESS) {
        std::printf("Fail to Get Device Interface %d",
                    static_cast<int>(HRESULT_FROM_WIN32(GetLastError())));
        std::fflush(stdout);
        return false;
    }
    // A list without paths may still have length 1 for its closing zero. That case returns true
    // with nothing added, which is why the caller also tests for an empty vector.
    if (length == 0) {
        return false;
    }
    std::vector<WCHAR> list(length, L'\0');
    // A device arriving between the two calls can make the list outgrow the buffer; the call then
    // fails and is not retried.
    if (CM_Get_Device_Interface_ListW(&guid, nullptr, list.data(), length,
                                      CM_GET_DEVICE_INTERFACE_LIST_PRESENT) != CR_SUCCESS) {
        return false;
    }
    // A multi-string: paths ended by 0, the list by an empty path; never
    // read past the buffer whatever it holds.
    std::size_t at = 0;
    // For "AB", 0, "C", 0, 0 the paths start at 0 and 3, and the zero at 5 ends the loop.
    while (at < list.size() && list[at] != L'\0') {
        std::size_t end = at;
        while (end < list.size() && list[end] != L'\0') {
            ++end;
        }
        paths->push_back(QString::fromWCharArray(list.data() + at, static_cast<int>(end - at)));
        at = end + 1;
    }
    return true;
}

}  // namespace

QString resolveDevicePath(const QString& text, bool tavik) {
    if (tavik) {
        KOZU_COMM_WARN("Tavik  winusb ...............");
    } else {
        KOZU_COMM_WARN("winusb ...............");
    }
    // Only a copy is upper-cased, so the path keeps its own letter case. A GUID in hex digits has
    // no V and cannot match.
    if (text.toUpper().contains(QLatin1String("VID"))) {
        qDebug() << (tavik ? "Tavik use winusb full path" : "use winusb full path");
        return text;
    }
    qDebug() << (tavik ? "Tavik  get winusb path by guid" : "get winusb path by guid");
    std::vector<QString> paths;
    if (!presentInterfaces(text, &paths) || paths.empty()) {
        qDebug() << (tavik ? "Tavik  use winusb get path fail" : "use winusb get path fail");
        return QString();
    }
    for (std::size_t i = 1; i < paths.size(); ++i) {
        std::printf("Ignore more device interfaces: %s\n", paths[i].toUtf8().constData());
    }
    std::fflush(stdout);
    return paths.front();
}

}  // namespace kozu::winusb
