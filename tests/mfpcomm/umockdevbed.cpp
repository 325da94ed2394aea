/*
 * Wraps a umockdev testbed behind an untyped pointer, so the header needs no GLib types. The
 * constructor creates the testbed, the methods cast m_bed back to use it, and the destructor drops
 * the reference. Calls that can fail hand their GError to report().
 */
#include "umockdevbed.h"

#include <umockdev.h>

#include <cstring>

namespace kozutest {

namespace {

// Takes over failure and frees it even when the caller passed no error string. The message is
// copied first because g_error_free releases it too. On success the caller's string stays
// untouched.
bool report(gboolean ok, GError* failure, std::string* error) {
    if (!ok && error) {
        *error = failure ? failure->message : "unknown umockdev error";
    }
    if (failure) {
        g_error_free(failure);
    }
    return ok;
}

}  // namespace

UmockdevBed::UmockdevBed() : m_bed(umockdev_testbed_new()) {}

UmockdevBed::~UmockdevBed() {
    g_object_unref(static_cast<UMockdevTestbed*>(m_bed));
}

bool UmockdevBed::inMockEnvironment() {
    // LD_PRELOAD may list several libraries with paths, hence the substring search.
    const char* preload = g_getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload") != nullptr;
}

bool UmockdevBed::addDevices(const std::string& description, std::string* error) {
    GError* failure = nullptr;
    const gboolean ok = umockdev_testbed_add_from_string(static_cast<UMockdevTestbed*>(m_bed),
                                                         description.c_str(), &failure);
    return report(ok, failure, error);
}

void UmockdevBed::uevent(const std::string& sysfsPath, const std::string& action) {
    umockdev_testbed_uevent(static_cast<UMockdevTestbed*>(m_bed), sysfsPath.c_str(),
                            action.c_str());
}

void UmockdevBed::removeDevice(const std::string& sysfsPath) {
    umockdev_testbed_remove_device(static_cast<UMockdevTestbed*>(m_bed), sysfsPath.c_str());
}

bool UmockdevBed::loadIoctl(const std::string& deviceNode, const std::string& scriptFile,
                            std::string* error) {
    GError* failure = nullptr;
    const gboolean ok = umockdev_testbed_load_ioctl(
        static_cast<UMockdevTestbed*>(m_bed), deviceNode.c_str(), scriptFile.c_str(), &failure);
    return report(ok, failure, error);
}

}  // namespace kozutest
