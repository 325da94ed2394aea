/*
 * Wraps a device information set and a file handle in two classes of the same shape, which differ
 * in the system call that frees them. INVALID_HANDLE_VALUE marks an empty owner: valid() tests for
 * it and close() stores it after freeing, so a second close() or the destructor does nothing more.
 * Copying is deleted because two owners would free the same handle twice.
 */
#pragma once

#include "win/winfileapi.h"
#include "win/winsetupapi.h"

// Owners of the system handles the monitor opens: each closes its handle
// when it goes out of scope, or earlier through close().

class CbrelDevInfoList {
public:
    explicit CbrelDevInfoList(kozu::platform::win::HDEVINFO set) : set_(set) {}
    ~CbrelDevInfoList() { close(); }
    CbrelDevInfoList(const CbrelDevInfoList&) = delete;
    CbrelDevInfoList& operator=(const CbrelDevInfoList&) = delete;

    kozu::platform::win::HDEVINFO get() const { return set_; }
    bool valid() const { return set_ != kozu::platform::win::INVALID_HANDLE_VALUE; }
    void close() {
        if (valid()) {
            kozu::platform::win::SetupDiDestroyDeviceInfoList(set_);
            set_ = kozu::platform::win::INVALID_HANDLE_VALUE;
        }
    }

private:
    kozu::platform::win::HDEVINFO set_;
};

class CbrelFileHandle {
public:
    explicit CbrelFileHandle(kozu::platform::win::HANDLE handle) : handle_(handle) {}
    ~CbrelFileHandle() { close(); }
    CbrelFileHandle(const CbrelFileHandle&) = delete;
    CbrelFileHandle& operator=(const CbrelFileHandle&) = delete;

    kozu::platform::win::HANDLE get() const { return handle_; }
    // CreateFileA() reports failure with INVALID_HANDLE_VALUE, not null, so null is not treated as
    // empty.
    bool valid() const { return handle_ != kozu::platform::win::INVALID_HANDLE_VALUE; }
    void close() {
        if (valid()) {
            kozu::platform::win::CloseHandle(handle_);
            handle_ = kozu::platform::win::INVALID_HANDLE_VALUE;
        }
    }

private:
    kozu::platform::win::HANDLE handle_;
};
