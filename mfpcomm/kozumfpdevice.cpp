// Device configuration and state: one request, then replies are read until one
// of the request's message type arrives.
#include <QDebug>

#include <memory>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpstalereplies.h"
#include "kozumfptransportchoice.h"

namespace {

using kozu::kDeviceTypeTavik;

using Reply = std::unique_ptr<KozuMfpMessage>;

}  // namespace

// Sends one config request, then lets replyOfType draw further replies through readNext until one
// has the config type. Null means that no reply came or the reading gave up; otherwise the caller
// gets a heap object that this method keeps no hold of.
KozuMfpGetConfigResult* KozuMfpClinet::GetDeviceConfig(QString keywords, QString clientVersion) {
    KozuMfpGetConfigParam param(QStringLiteral("{}"));
    param.Keywords = keywords;
    param.ClientVersion = clientVersion;
    const QString json = param.ToJson();

    // The empty file path makes writeRequest announce a file length of 0, so the trailer follows
    // the JSON directly.
    Reply reply(Request(KozuMfpMsgConfig, json, QString()));
    if (!reply) {
        KOZU_COMM_WARN("get device config is null");
        return nullptr;
    }
    // Declared outside the lambda, which captures it by reference, so that it lives as long as
    // readNext may be called. RequestOnlyRead writes no request, so the device is asked only once.
    KozuMfpMessage reread(KozuMfpMsgConfig, json);
    const auto readNext = [this, &reread]() -> KozuMfpMessage* {
        KozuMfpMessage* next = nullptr;
        // On this link the next reply comes straight from the Tavik USB reader. The other links go
        // through RequestOnlyRead, which opens a new exchange scope and so gives each further read
        // its own full deadline.
        if (!kozu::kWindowsBuild && m_deviceType == kDeviceTypeTavik && m_libusbLink) {
            KOZU_COMM_WARN("tavik linux usb only read data");
            QByteArray out;
            unsigned short type = 0;
            next = tavikLinuxUsbOnlyRead(out, kTavikUsbOnlyReadLimit, type);
        } else {
            if (m_deviceType == kDeviceTypeTavik) {
                KOZU_COMM_WARN("tavik net only read data");
            } else {
                KOZU_COMM_WARN("only read data");
            }
            next = RequestOnlyRead(&reread);
        }
        if (!next) {
            KOZU_COMM_INFO("read ret null then quit");
        }
        return next;
    };
    const auto passOver = [](const KozuMfpMessage& stale) {
        KOZU_COMM_INFO("get config type not same send type is {} recv type is {} json is {}",
                       quint16(KozuMfpMsgConfig), stale.type, stale.json);
    };
    // Moving the reply in hands over its ownership, and the same variable takes the result, so
    // null has to be checked a second time.
    reply = kozu::stale::replyOfType(std::move(reply), KozuMfpMsgConfig, "get config", readNext,
                                     passOver);
    if (!reply) {
        return nullptr;
    }
    if (kozu::kWindowsBuild) {
        KOZU_COMM_INFO("get config type is same send type is {} recv type is {} ",
                       quint16(KozuMfpMsgConfig), reply->type);
    }
    return new KozuMfpGetConfigResult(reply->json);
}

// Both builds skip replies of another type: a state record read from any
// other reply (a late answer to an earlier request, a failure reply) would
// report that reply's content as the device's state.
KozuMfpGetDeviceStateResult* KozuMfpClinet::GetDeviceState(QString keywords,
                                                           bool checkMachineState) {
    KozuMfpGetDeviceStateParam param(QStringLiteral("{}"));
    param.Keywords = keywords;
    param.CheckMachineState = checkMachineState;
    const QString json = param.ToJson();

    Reply reply(Request(KozuMfpMsgDeviceState, json, QString()));
    if (!reply) {
        KOZU_COMM_TRACE() << "get State device state is null";
        return nullptr;
    }
    KozuMfpMessage reread(KozuMfpMsgDeviceState, json);
    // Has no separate branch for Tavik over libusb: receiveReply, called by RequestOnlyRead, picks
    // the reader from the link flags and the device type.
    const auto readNext = [this, &reread]() -> KozuMfpMessage* {
        if (m_deviceType == kDeviceTypeTavik) {
            KOZU_COMM_WARN("tavik net get state only read data");
        } else {
            KOZU_COMM_WARN("get state only read data");
        }
        KozuMfpMessage* next = RequestOnlyRead(&reread);
        if (!next) {
            KOZU_COMM_INFO("get state read ret null then quit");
        }
        return next;
    };
    const auto passOver = [](const KozuMfpMessage& stale) {
        KOZU_COMM_INFO("get state type not same send type is {} recv type is {} json is {}",
                       quint16(KozuMfpMsgDeviceState), stale.type, stale.json);
    };
    reply = kozu::stale::replyOfType(std::move(reply), KozuMfpMsgDeviceState, "get state", readNext,
                                     passOver);
    if (!reply) {
        return nullptr;
    }
    KOZU_COMM_INFO("get state type is same send type is {} recv type is {} ",
                   quint16(KozuMfpMsgDeviceState), reply->type);
    // The record is built from the JSON text alone; the reply itself is freed on return, and the
    // caller takes over the record.
    return new KozuMfpGetDeviceStateResult(reply->json);
}
