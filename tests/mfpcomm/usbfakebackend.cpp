/*
 * Plays a USB device from a FakeUsbScript: calls answer with the script's results and write what
 * happened back into the same script, which the test shares. bulkTransfer uses up one Step per
 * transfer from the queue of its direction. Time is a counter in the script that transfers and
 * pauses move on, so nothing really waits. replyFrame builds the device replies that tests feed in
 * as IN data.
 */
#include "usbfakebackend.h"

#include <cstring>

#include "kozumfpframe.h"
#include "usbidmatch.h"

namespace kozutest {

using kozu::usb::kSuccess;

FakeUsbBackend::FakeUsbBackend(std::shared_ptr<FakeUsbScript> script)
    : m_script(std::move(script)) {
    ++m_script->backendsMade;
    m_script->destroyed = false;
}

FakeUsbBackend::~FakeUsbBackend() {
    // A backend destroyed while open still records "close", before destroyed is set.
    close();
    m_script->destroyed = true;
}

int FakeUsbBackend::listDevices(std::vector<kozu::usb::DeviceEntry>& out) {
    out = m_script->devices;
    return m_script->listResult;
}

bool FakeUsbBackend::open(quint16 vendorId, quint16 productId) {
    // Reopening records the "close" of the earlier device first. The "open" entry is then written
    // whether or not the open succeeds.
    close();
    m_script->calls << QStringLiteral("open %1:%2")
                           .arg(kozu::usb::idText(vendorId), kozu::usb::idText(productId));
    m_open = m_script->openSucceeds;
    return m_open;
}

void FakeUsbBackend::close() {
    // Only an open device leaves a "close" entry, so repeated closes do not show up in the calls.
    if (m_open) {
        m_script->calls << QStringLiteral("close");
        m_open = false;
    }
}

int FakeUsbBackend::kernelDriverActive(int) {
    return m_script->driverActive;
}

int FakeUsbBackend::detachKernelDriver(int interfaceNumber) {
    m_script->calls << QStringLiteral("detach %1").arg(interfaceNumber);
    // A refused detach leaves the driver bound, and kernelDriverActive goes on reporting it.
    if (m_script->detachResult == kSuccess) {
        m_script->driverActive = 0;
    }
    return m_script->detachResult;
}

int FakeUsbBackend::attachKernelDriver(int interfaceNumber) {
    m_script->calls << QStringLiteral("attach %1").arg(interfaceNumber);
    m_script->driverActive = 1;
    return kSuccess;
}

int FakeUsbBackend::claimInterface(int interfaceNumber) {
    m_script->calls << QStringLiteral("claim %1").arg(interfaceNumber);
    return m_script->claimResult;
}

int FakeUsbBackend::releaseInterface(int interfaceNumber) {
    m_script->calls << QStringLiteral("release %1").arg(interfaceNumber);
    return kSuccess;
}

int FakeUsbBackend::bulkTransfer(quint8 endpoint, unsigned char* data, int length, int& transferred,
                                 unsigned timeoutMs) {
    transferred = 0;
    const bool in = (endpoint & 0x80) != 0;
    if (in) {
        m_script->inEndpoints.push_back(endpoint);
        m_script->inLengths.push_back(length);
        // Runs before the step is taken from the queue, so the hook can still change this
        // transfer's answer. The number goes up only while a hook is set and is not reset between
        // reads.
        if (m_script->onInTransfer) {
            m_script->onInTransfer(++m_inTransfers);
        }
    } else {
        m_script->outEndpoints.push_back(endpoint);
        m_script->outLengths.push_back(length);
    }
    std::deque<FakeUsbScript::Step>& steps = in ? m_script->in : m_script->out;
    FakeUsbScript::Step step;
    if (!steps.empty()) {
        step = steps.front();
        steps.pop_front();
    } else if (in) {
        // A device with nothing to say lets the transfer time out.
        step.result = kozu::usb::kErrorTimeout;
    }
    if (in) {
        // The step has already left the queue, so data beyond the requested length is lost and
        // does not carry over to the next transfer.
        transferred = qMin(length, step.data.size());
        if (transferred > 0) {
            std::memcpy(data, step.data.constData(), static_cast<size_t>(transferred));
        }
    } else {
        // A negative accept takes the whole length, even in a step that fails. A failure that
        // moves nothing needs accept 0.
        transferred = step.accept < 0 ? length : qMin(length, step.accept);
        m_script->written.append(reinterpret_cast<const char*>(data), transferred);
    }
    m_script->nowMs += step.costMs >= 0 ? step.costMs : (step.result == kSuccess ? 0 : timeoutMs);
    return step.result;
}

QString FakeUsbBackend::errorName(int code) const {
    switch (code) {
        case kSuccess:
            return QStringLiteral("LIBUSB_SUCCESS");
        case kozu::usb::kErrorTimeout:
            return QStringLiteral("LIBUSB_ERROR_TIMEOUT");
        case kozu::usb::kErrorBusy:
            return QStringLiteral("LIBUSB_ERROR_BUSY");
        default:
            return QStringLiteral("LIBUSB_ERROR_%1").arg(code);
    }
}

void FakeUsbBackend::sleepMs(int ms) {
    ++m_script->sleeps;
    m_script->nowMs += ms;
}

kozu::usb::BackendFactory fakeBackends(std::shared_ptr<FakeUsbScript> script) {
    // The lambda holds its own reference, so the script lives at least as long as the factory.
    return [script]() -> std::unique_ptr<kozu::usb::UsbBackend> {
        return std::make_unique<FakeUsbBackend>(script);
    };
}

// Lays out magic (2 bytes), total length (4), type (2), send type (2), JSON size (2), JSON, file
// and trailer (2). The file has no size field; its length is what remains of the total. The JSON
// must stay under 65536 bytes to fit its 16-bit size.
QByteArray replyFrame(quint16 wireType, const QByteArray& json, const QByteArray& file,
                      quint16 sendType) {
    namespace frame = kozu::frame;
    QByteArray bytes(frame::kMagic, 2);
    bytes +=
        frame::littleEndian32(static_cast<quint32>(frame::kOverhead + json.size() + file.size()));
    bytes += frame::littleEndian16(wireType);
    bytes += frame::littleEndian16(sendType);
    bytes += frame::littleEndian16(static_cast<quint16>(json.size()));
    // Only the JSON and the file are inverted; the header fields and the trailer stay plain.
    if (sendType == frame::kSendInverted) {
        bytes += frame::invertedCopy(json) + frame::invertedCopy(file);
    } else {
        bytes += json + file;
    }
    bytes += QByteArray(frame::kTrailer, 2);
    return bytes;
}

}  // namespace kozutest
