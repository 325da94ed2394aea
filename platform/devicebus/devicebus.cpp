/*
 * Models a device bus in memory: devices with interface GUIDs and callbacks, and a registry of
 * keys and values. Ids and names match without regard to ASCII case; the registry files entries
 * under folded text and keeps the given spelling for listings. One shared DeviceBus guards
 * everything with a single lock. Changes to the device list go through edit or clear, which bring
 * the device references up to date before the lock is released. The stored callbacks are copied
 * under the lock and called after it is released, so they may use the bus themselves.
 */
#include "devicebus/devicebus.h"

#include <algorithm>
#include <utility>

namespace kozu::platform::bus {

constexpr char kKeySeparator = '\\';

// Folds A to Z only, whatever the locale, and keeps the length; subkeys relies on that.
std::string foldCase(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

bool equalsFolded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

// --- RegistryValue -------------------------------------------------------

RegistryValue RegistryValue::ofText(std::string value) {
    RegistryValue v;
    v.kind = Kind::Text;
    v.text = std::move(value);
    return v;
}

RegistryValue RegistryValue::ofTextList(std::vector<std::string> values) {
    RegistryValue v;
    v.kind = Kind::TextList;
    v.texts = std::move(values);
    return v;
}

RegistryValue RegistryValue::ofNumber(std::uint32_t value) {
    RegistryValue v;
    v.kind = Kind::Number;
    v.number = value;
    return v;
}

// --- Registry ------------------------------------------------------------

namespace {

// The path without separators at its ends.
std::string trimSeparators(const std::string& path) {
    // `\A\B\` gives `A\B`; a path of separators alone gives an empty text, which callers treat as
    // no key.
    std::size_t begin = 0;
    std::size_t end = path.size();
    while (begin < end && path[begin] == kKeySeparator) {
        ++begin;
    }
    while (end > begin && path[end - 1] == kKeySeparator) {
        --end;
    }
    return path.substr(begin, end - begin);
}

}  // namespace

void Registry::createKey(const std::string& keyPath) {
    const std::string path = trimSeparators(keyPath);
    if (path.empty()) {
        return;
    }
    // The key and each of its parents.
    std::size_t end = 0;
    while (end != std::string::npos) {
        // For `A\B\C` the rounds create `A`, `A\B` and, once no separator is left, the whole path.
        // Starting at position 1 is right in the first round because the trimmed path does not
        // begin with a separator.
        end = path.find(kKeySeparator, end + 1);
        const std::string part = path.substr(0, end);
        Key& key = keys_[foldCase(part)];
        // The path is empty only in an entry just made, so a key keeps its first spelling when it
        // is created again in another case.
        if (key.path.empty()) {
            key.path = part;
        }
    }
}

void Registry::setValue(const std::string& keyPath, const std::string& name, RegistryValue value) {
    const std::string path = trimSeparators(keyPath);
    if (path.empty()) {
        return;
    }
    createKey(path);
    // The name is stored along with the value, so unlike a key, a value takes on the spelling of
    // its latest write.
    keys_[foldCase(path)].values[foldCase(name)] = {name, std::move(value)};
}

bool Registry::removeKey(const std::string& keyPath) {
    const std::string folded = foldCase(trimSeparators(keyPath));
    const auto own = keys_.find(folded);
    if (own == keys_.end()) {
        return false;
    }
    // Erased apart from its subkeys because other keys may sort in between: `a\b 2` comes after
    // `a\b` but before `a\b\c`.
    keys_.erase(own);
    // The closing separator keeps `a\bc` from being taken for a subkey of `a\b`. Keys with this
    // prefix lie together in the ordered map, so the loop can stop at the first that differs.
    const std::string prefix = folded + kKeySeparator;
    auto it = keys_.lower_bound(prefix);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        it = keys_.erase(it);
    }
    return true;
}

std::vector<std::string> Registry::subkeys(const std::string& keyPath) const {
    const std::string folded = foldCase(trimSeparators(keyPath));
    if (keys_.find(folded) == keys_.end()) {
        return {};
    }
    const std::string prefix = folded + kKeySeparator;
    std::map<std::string, std::string> children;  // folded name to own name
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        // The spelled path is as long as its folded key, so the prefix length cuts both at the
        // same place.
        const std::string rest = it->second.path.substr(prefix.size());
        const std::string child = rest.substr(0, rest.find(kKeySeparator));
        // Deeper keys name the same child again: below `A`, both `A\B` and `A\B\C` give `B`. The
        // map keeps one of them and sorts the result by folded name.
        children.emplace(foldCase(child), child);
    }
    std::vector<std::string> names;
    names.reserve(children.size());
    for (const auto& entry : children) {
        names.push_back(entry.second);
    }
    return names;
}

std::optional<RegistryValue> Registry::value(const std::string& keyPath,
                                             const std::string& name) const {
    const auto key = keys_.find(foldCase(trimSeparators(keyPath)));
    if (key == keys_.end()) {
        return std::nullopt;
    }
    const auto value = key->second.values.find(foldCase(name));
    if (value == key->second.values.end()) {
        // A missing key and a missing value give the same answer.
        return std::nullopt;
    }
    return value->second.second;
}

std::vector<std::string> Registry::valueNames(const std::string& keyPath) const {
    const auto key = keys_.find(foldCase(trimSeparators(keyPath)));
    if (key == keys_.end()) {
        return {};
    }
    std::vector<std::string> names;
    names.reserve(key->second.values.size());
    for (const auto& entry : key->second.values) {
        names.push_back(entry.second.first);
    }
    return names;
}

bool Registry::hasKey(const std::string& keyPath) const {
    return keys_.count(foldCase(trimSeparators(keyPath))) != 0;
}

// --- SimDevice -----------------------------------------------------------

bool SimDevice::exposes(const std::string& interfaceGuid) const {
    return std::any_of(interfaceGuids.begin(), interfaceGuids.end(),
                       [&](const std::string& guid) { return equalsFolded(guid, interfaceGuid); });
}

// --- BusContents ---------------------------------------------------------

SimDevice* BusContents::find(const std::string& instanceId) {
    for (SimDevice& device : devices) {
        if (equalsFolded(device.instanceId, instanceId)) {
            return &device;
        }
    }
    return nullptr;
}

void BusContents::plug(SimDevice device) {
    // A device with the same id is replaced where it stands, so it keeps its place in the list
    // and, on the DeviceBus, its reference.
    if (SimDevice* present = find(device.instanceId)) {
        *present = std::move(device);
        return;
    }
    devices.push_back(std::move(device));
}

bool BusContents::unplug(const std::string& instanceId) {
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const SimDevice& device) {
        return equalsFolded(device.instanceId, instanceId);
    });
    if (it == devices.end()) {
        return false;
    }
    devices.erase(it);
    return true;
}

// --- DeviceBus -----------------------------------------------------------

DeviceBus& DeviceBus::instance() {
    static DeviceBus bus;
    return bus;
}

// Ids still on the bus keep their reference, new ones take the next number, and those that left
// are dropped. A device unplugged in one edit and plugged in again in another thus gets a new
// number, and its old reference stays dead. The caller holds the lock.
void DeviceBus::renumber() {
    std::map<std::string, DeviceRef> refs;
    for (const SimDevice& device : contents_.devices) {
        const std::string folded = foldCase(device.instanceId);
        const auto old = refs_.find(folded);
        refs[folded] = old != refs_.end() ? old->second : nextRef_++;
    }
    refs_ = std::move(refs);
}

DeviceRef DeviceBus::refOf(const std::string& instanceId) const {
    const auto it = refs_.find(foldCase(instanceId));
    // 0 means that no such device is on the bus.
    return it != refs_.end() ? it->second : 0;
}

void DeviceBus::plug(SimDevice device) {
    edit([&](BusContents& contents) { contents.plug(std::move(device)); });
}

bool DeviceBus::unplug(const std::string& instanceId) {
    bool removed = false;
    edit([&](BusContents& contents) { removed = contents.unplug(instanceId); });
    return removed;
}

bool DeviceBus::setControlHandler(const std::string& instanceId, ControlHandler handler) {
    bool found = false;
    edit([&](BusContents& contents) {
        if (SimDevice* device = contents.find(instanceId)) {
            device->control = std::move(handler);
            found = true;
        }
    });
    return found;
}

void DeviceBus::setRegistryValue(const std::string& keyPath, const std::string& name,
                                 RegistryValue value) {
    edit([&](BusContents& contents) {
        contents.registry.setValue(keyPath, name, std::move(value));
    });
}

bool DeviceBus::removeRegistryKey(const std::string& keyPath) {
    bool removed = false;
    edit([&](BusContents& contents) { removed = contents.registry.removeKey(keyPath); });
    return removed;
}

// The change runs with the lock held, so it must work on the contents it is given and not call the
// bus, which would take the same lock again.
void DeviceBus::edit(const std::function<void(BusContents&)>& change) {
    std::lock_guard<std::mutex> guard(lock_);
    change(contents_);
    renumber();
}

void DeviceBus::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    contents_ = BusContents{};
    // With no devices left, this drops the references. The counter is not set back, so devices
    // plugged in later do not answer to old references.
    renumber();
    listsFail_ = false;
    listHook_ = nullptr;
    writeRefusal_ = nullptr;
}

std::optional<std::vector<std::string>> DeviceBus::devicesWithInterface(
    const std::string& interfaceGuid) const {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The hook runs before the devices are read and without the lock, so it may plug or unplug
        // one, and this listing already shows the change.
        hook = listHook_;
    }
    if (hook) {
        hook();
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (listsFail_) {
        // Sets a failed listing apart from an empty one, which means that no device exposes the
        // interface.
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const SimDevice& device : contents_.devices) {
        if (device.exposes(interfaceGuid)) {
            ids.push_back(device.instanceId);
        }
    }
    return ids;
}

DeviceBus::OpenResult DeviceBus::open(const std::string& instanceId,
                                      const std::string& interfaceGuid, DeviceRef* device) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const SimDevice& candidate : contents_.devices) {
        if (!equalsFolded(candidate.instanceId, instanceId)) {
            continue;
        }
        if (!candidate.exposes(interfaceGuid)) {
            // The first device with this id decides. A missing interface is tested before a
            // refusal, so a device that lacks both reports NotFound.
            return OpenResult::NotFound;
        }
        if (!candidate.opens) {
            return OpenResult::Refused;
        }
        // The reference is written only on success; otherwise the caller's variable is left alone.
        if (device != nullptr) {
            *device = refOf(candidate.instanceId);
        }
        return OpenResult::Opened;
    }
    return OpenResult::NotFound;
}

// Takes no lock itself: the caller must hold it, and may use the pointer only that long, since a
// change to the list can move or remove the device.
const SimDevice* DeviceBus::deviceOf(DeviceRef device) const {
    for (const SimDevice& candidate : contents_.devices) {
        if (refOf(candidate.instanceId) == device) {
            return &candidate;
        }
    }
    return nullptr;
}

std::unique_ptr<DataLink> DeviceBus::openDataLink(DeviceRef device) const {
    DataLinkFactory factory;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const SimDevice* target = deviceOf(device);
        if (target == nullptr) {
            return nullptr;
        }
        factory = target->dataLink;
    }
    // A device without a factory gives null, just like one that has left the bus.
    return factory ? factory() : nullptr;
}

bool DeviceBus::present(DeviceRef device) const {
    std::lock_guard<std::mutex> guard(lock_);
    return deviceOf(device) != nullptr;
}

std::optional<ControlReply> DeviceBus::control(DeviceRef device, std::uint32_t code,
                                               const std::vector<std::uint8_t>& input) const {
    ControlHandler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const SimDevice* target = deviceOf(device);
        if (target == nullptr) {
            return std::nullopt;  // the device has left the bus
        }
        // The copy stays callable even if the device is unplugged or its handler replaced before
        // the call below.
        handler = target->control;
    }
    if (!handler) {
        // A device without a handler still answers, with a default reply; an empty optional is
        // kept for a device that is gone.
        return ControlReply{};
    }
    return handler(code, input);
}

std::vector<std::string> DeviceBus::registrySubkeys(const std::string& keyPath) const {
    std::lock_guard<std::mutex> guard(lock_);
    return contents_.registry.subkeys(keyPath);
}

std::optional<RegistryValue> DeviceBus::registryValue(const std::string& keyPath,
                                                      const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    return contents_.registry.value(keyPath, name);
}

std::vector<std::string> DeviceBus::registryValueNames(const std::string& keyPath) const {
    std::lock_guard<std::mutex> guard(lock_);
    return contents_.registry.valueNames(keyPath);
}

bool DeviceBus::writeRegistryValue(const std::string& keyPath, const std::string& name,
                                   RegistryValue value) {
    RegistryWriteRefusal refuse;
    {
        std::lock_guard<std::mutex> guard(lock_);
        refuse = writeRefusal_;
    }
    // Asked without the lock, and only for writes made here: setRegistryValue goes past the
    // refusal. A refused write leaves the registry as it was.
    if (refuse && refuse(keyPath, name)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // No renumbering is needed, as a registry write does not touch the device list.
    contents_.registry.setValue(keyPath, name, std::move(value));
    return true;
}

void DeviceBus::setRegistryWriteRefusal(RegistryWriteRefusal refuse) {
    std::lock_guard<std::mutex> guard(lock_);
    // An empty function lifts the refusal again.
    writeRefusal_ = std::move(refuse);
}

void DeviceBus::setDeviceListsFail(bool fail) {
    std::lock_guard<std::mutex> guard(lock_);
    listsFail_ = fail;
}

void DeviceBus::setDeviceListHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(lock_);
    listHook_ = std::move(hook);
}

}  // namespace kozu::platform::bus
