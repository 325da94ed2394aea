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
    // Answers the ioctls on the device node from an ioctl script file.
    bool loadIoctl(const std::string& deviceNode, const std::string& scriptFile,
                   std::string* error);

private:
    void* m_bed = nullptr;
};

}  // namespace kozutest
