/*
 * Builds the multi-string of device-interface paths for a class from the device bus and hands out
 * its length or its characters. A caller asks for the size, allocates a buffer and then fetches
 * the list. Both calls build the list anew and nothing is kept between them, so the second checks
 * the size again.
 */
#include "win/wincfgmgr.h"

#include <optional>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"

namespace kozu::platform::win {

namespace {

constexpr char kInterfacePathPrefix[] = "\\\\?\\";

// The list as a multi-string of wide characters, or nullopt when device
// lists cannot be had.
std::optional<std::wstring> interfaceList(const GUID& interfaceClass) {
    const std::string guid = guidToText(interfaceClass);
    const auto ids = bus::DeviceBus::instance().devicesWithInterface(guid);
    // No list at all is a failure, whereas an empty list is a valid answer that yields just the
    // final 0.
    if (!ids) {
        return std::nullopt;
    }
    std::wstring list;
    for (const std::string& id : *ids) {
        std::string path = kInterfacePathPrefix;
        for (const char c : bus::foldCase(id)) {
            path += c == '\\' ? '#' : c;
        }
        path += '#';
        path += guid;
        // Instance ids and GUID texts are ASCII.
        list.append(path.begin(), path.end());
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// Both defined flags pass, being 0 and 1; a value with any other bit set, such as 2, is refused.
bool flagsValid(ULONG flags) {
    return (flags & ~CM_GET_DEVICE_INTERFACE_LIST_ALL_DEVICES) == 0;
}

}  // namespace

CONFIGRET CM_Get_Device_Interface_List_SizeW(ULONG* length, GUID* interfaceClassGuid,
                                             WCHAR* deviceId, ULONG flags) {
    if (length == nullptr || interfaceClassGuid == nullptr || deviceId != nullptr) {
        return CR_INVALID_POINTER;
    }
    *length = 0;
    if (!flagsValid(flags)) {
        return CR_INVALID_FLAG;
    }
    const auto list = interfaceList(*interfaceClassGuid);
    if (!list) {
        SetLastError(ERROR_GEN_FAILURE);
        return CR_FAILURE;
    }
    *length = static_cast<ULONG>(list->size());
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_Interface_ListW(GUID* interfaceClassGuid, WCHAR* deviceId, WCHAR* buffer,
                                        ULONG bufferLength, ULONG flags) {
    if (interfaceClassGuid == nullptr || buffer == nullptr || deviceId != nullptr) {
        return CR_INVALID_POINTER;
    }
    if (!flagsValid(flags)) {
        return CR_INVALID_FLAG;
    }
    const auto list = interfaceList(*interfaceClassGuid);
    if (!list) {
        SetLastError(ERROR_GEN_FAILURE);
        return CR_FAILURE;
    }
    if (list->size() > bufferLength) {
        return CR_BUFFER_SMALL;
    }
    // copy adds no terminator of its own; the zeros that end the paths and the list are already
    // part of it.
    list->copy(buffer, list->size());
    return CR_SUCCESS;
}

}  // namespace kozu::platform::win
