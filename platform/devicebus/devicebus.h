#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The in-process device bus: the machine's devices and registry as the
// Windows-interface stand-ins see them. Tests and demos place simulated
// devices and registry values here; the stand-ins (device lists, device files
// and control requests, the registry reader) read it. Every member is safe to
// call from any thread: a program's worker threads read the bus while a test
// changes it.
//
// Texts are UTF-8. Instance ids, interface class GUIDs and registry key and
// value names compare without regard to ASCII letter case, as the system does.
namespace kozu::platform::bus {

// The answer of a device to one control request.
struct ControlReply {
    bool ok = false;                 // false: the request fails
    std::vector<std::uint8_t> data;  // the bytes the device returns
};

// Answers control requests: control code and input bytes in, reply out.
// Runs on the caller's thread, outside the bus lock, so it may block or call
// the bus itself.
using ControlHandler =
    std::function<ControlReply(std::uint32_t code, const std::vector<std::uint8_t>& input)>;

// One open of a device's data path: the bytes a program writes to the device
// and reads from it, through the device file (pipe 0) or a USB pipe (its
// endpoint address, 0x01 out, 0x81 in). Each open of the device gets a link
// of its own; it lives until the last handle on it is closed. The stand-ins
// call it on the caller's thread, outside the bus lock, one call at a time
// per pipe direction.
class DataLink {
public:
    DataLink() = default;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;
    virtual ~DataLink() = default;

    // Takes the bytes: the count taken, or -1 when the device refuses.
    virtual std::int64_t write(std::uint8_t pipe, const std::uint8_t* data, std::size_t length) = 0;
    // Waits at most `waitMs` for bytes and copies at most `max` of them: the
    // count copied, 0 when none came in time, -1 when the link failed.
    virtual std::int64_t read(std::uint8_t pipe, std::uint8_t* buffer, std::size_t max,
                              int waitMs) = 0;
    // The program reset the pipe; false when the device refuses.
    virtual bool resetPipe(std::uint8_t pipe) = 0;
    // True when the device offers USB pipes to a USB driver interface
    // (WinUSB); false when only its device file reads and writes.
    virtual bool hasPipes() const = 0;
    // The program set a pipe policy (type and value as the program gave
    // them); the stand-in applies it itself, the device only hears of it.
    virtual void policySet(std::uint8_t pipe, std::uint32_t policyType, std::uint32_t value) = 0;
};

// Makes the link of one open; null when the device cannot be talked to.
using DataLinkFactory = std::function<std::unique_ptr<DataLink>()>;

// One device on the bus.
struct SimDevice {
    // Device instance id as the device lists report it, e.g.
    // "USB\VID_206D&PID_0231\KZ0001".
    std::string instanceId;
    // Device-interface classes the device exposes, as braced GUID texts
    // ("{28d78fad-5a12-11d1-ae5b-0000f803a8c2}").
    std::vector<std::string> interfaceGuids;
    // false: every open of the device fails (switched off, held elsewhere).
    bool opens = true;
    // Control requests; empty: every request fails.
    ControlHandler control;
    // Data reads and writes; empty: the device has no data path (reads and
    // writes fail).
    DataLinkFactory dataLink;

    // True when the device exposes the interface class (GUIDs compare
    // without regard to letter case).
    bool exposes(const std::string& interfaceGuid) const;
};

// A registry value: text (string values), a list of texts (multi-string
// values) or a 32-bit number (DWORD values).
struct RegistryValue {
    enum class Kind { Text, TextList, Number };
    Kind kind = Kind::Text;
    std::string text;
    std::vector<std::string> texts;
    std::uint32_t number = 0;

    static RegistryValue ofText(std::string value);
    static RegistryValue ofTextList(std::vector<std::string> values);
    static RegistryValue ofNumber(std::uint32_t value);
};

// The registry: keys by full path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), each
// with named values. A key exists once a value or a subkey was placed in it.
class Registry {
public:
    void setValue(const std::string& keyPath, const std::string& name, RegistryValue value);
    void createKey(const std::string& keyPath);
    // Removes the key with all its subkeys; false when there was none.
    bool removeKey(const std::string& keyPath);
    // Names of the direct subkeys, in their own letter case, in ascending
    // order without regard to case (the order the system enumerates them).
    std::vector<std::string> subkeys(const std::string& keyPath) const;
    std::optional<RegistryValue> value(const std::string& keyPath, const std::string& name) const;
    // Names of the key's values, in their own letter case, in ascending
    // order without regard to case; empty when the key does not exist.
    std::vector<std::string> valueNames(const std::string& keyPath) const;
    bool hasKey(const std::string& keyPath) const;

private:
    struct Key {
        std::string path;  // full path in its own letter case
        std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower name
    };
    // Lower-cased full path to key; parents are created with their children.
    std::map<std::string, Key> keys_;
};

// Everything on the bus; what `DeviceBus::edit` hands to its change.
struct BusContents {
    std::vector<SimDevice> devices;  // in plug order, the order device lists report
    Registry registry;

    // The device with that instance id, or null.
    SimDevice* find(const std::string& instanceId);
    // Adds the device, or replaces the one with the same instance id in place.
    void plug(SimDevice device);
    bool unplug(const std::string& instanceId);
};

// Identifies one plugged device for as long as it stays plugged: unplugging
// and plugging again under the same instance id makes a new one.
using DeviceRef = std::uint64_t;

class DeviceBus {
public:
    // The machine's one bus.
    static DeviceBus& instance();

    DeviceBus() = default;
    DeviceBus(const DeviceBus&) = delete;
    DeviceBus& operator=(const DeviceBus&) = delete;

    // --- Placing devices and registry values ---------------------------
    void plug(SimDevice device);
    bool unplug(const std::string& instanceId);
    bool setControlHandler(const std::string& instanceId, ControlHandler handler);
    void setRegistryValue(const std::string& keyPath, const std::string& name, RegistryValue value);
    bool removeRegistryKey(const std::string& keyPath);
    // Runs several changes so that readers see all of them or none. The
    // change must not call the bus.
    void edit(const std::function<void(BusContents&)>& change);
    // Removes every device, registry key and test hook.
    void clear();

    // --- Reading, for the interface stand-ins --------------------------
    // Instance ids of the present devices that expose the interface class,
    // in plug order; nullopt when device lists cannot be had. Runs the
    // device-list hook first.
    std::optional<std::vector<std::string>> devicesWithInterface(
        const std::string& interfaceGuid) const;
    // Opens the present device with that instance id and interface class;
    // on success `device` names it for `control`.
    enum class OpenResult { Opened, NotFound, Refused };
    OpenResult open(const std::string& instanceId, const std::string& interfaceGuid,
                    DeviceRef* device) const;
    // Sends a control request to a device opened earlier; fails when the
    // device has left the bus since.
    std::optional<ControlReply> control(DeviceRef device, std::uint32_t code,
                                        const std::vector<std::uint8_t>& input) const;
    // A new data link to a device opened earlier; null when the device has
    // left the bus or has no data path.
    std::unique_ptr<DataLink> openDataLink(DeviceRef device) const;
    // True while the device opened earlier is still on the bus.
    bool present(DeviceRef device) const;
    std::vector<std::string> registrySubkeys(const std::string& keyPath) const;
    std::optional<RegistryValue> registryValue(const std::string& keyPath,
                                               const std::string& name) const;
    std::vector<std::string> registryValueNames(const std::string& keyPath) const;
    // A program's write of one value: false, and nothing changes, when the
    // write-refusal hook refuses it (a key the process may not change).
    bool writeRegistryValue(const std::string& keyPath, const std::string& name,
                            RegistryValue value);

    // --- Test hooks ----------------------------------------------------
    // While set, device lists cannot be had.
    void setDeviceListsFail(bool fail);
    // Called, outside the bus lock, each time a device list is taken; lets a
    // test follow or hold a program's rounds over the bus.
    void setDeviceListHook(std::function<void()> hook);
    // Asked, outside the bus lock, before each program write of a registry
    // value (key path and value name); answering true refuses the write, as
    // the system does for a process without write access to the key.
    using RegistryWriteRefusal =
        std::function<bool(const std::string& keyPath, const std::string& name)>;
    void setRegistryWriteRefusal(RegistryWriteRefusal refuse);

private:
    // Gives every newly plugged device its reference; a device keeps its
    // reference while its instance id stays on the bus.
    void renumber();
    DeviceRef refOf(const std::string& instanceId) const;
    const SimDevice* deviceOf(DeviceRef device) const;  // under the lock

    mutable std::mutex lock_;
    BusContents contents_;
    std::map<std::string, DeviceRef> refs_;  // folded instance id to reference
    DeviceRef nextRef_ = 1;
    bool listsFail_ = false;
    std::function<void()> listHook_;
    RegistryWriteRefusal writeRefusal_;
};

// ASCII letter case folded to lower case.
std::string foldCase(const std::string& text);
bool equalsFolded(const std::string& a, const std::string& b);

}  // namespace kozu::platform::bus
