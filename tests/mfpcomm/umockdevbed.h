// A umockdev test bed: emulated sysfs devices and device nodes whose ioctls
// are answered from a recorded script. Only works in a process started
// through umockdev-wrapper.
#pragma once

#include <string>

namespace kozutest {

class UmockdevBed {
public:
    UmockdevBed();
    ~UmockdevBed();
    UmockdevBed(const UmockdevBed&) = delete;
    UmockdevBed& operator=(const UmockdevBed&) = delete;

    // Whether the process runs under umockdev's preload library.
    static bool inMockEnvironment();

    // Adds devices described in umockdev-record's text format.
    bool addDevices(const std::string& description, std::string* error);
    // Sends a uevent ("add", "remove", ...) for the device at the sysfs path
    // ("/sys/devices/..."), as the kernel does when a device comes or goes.
    void uevent(const std::string& sysfsPath, const std::string& action);
    // Takes the device out of the test bed.
    void removeDevice(const std::string& sysfsPath);
    // Answers the ioctls on the device node from an ioctl script file.
    bool loadIoctl(const std::string& deviceNode, const std::string& scriptFile,
                   std::string* error);

private:
    void* m_bed = nullptr;
};

}  // namespace kozutest
