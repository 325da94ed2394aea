// The first library session of the process is the one a USB set-up opens
// while the protocol client is being made. It must already get the session
// options (the library then decides where its log goes) and the client must
// already hold its texts. A program of its own, so that the session really
// is the process's first.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "common/vonncommon.h"
#include "protocol/protocolclient.h"

namespace {

QStringList g_debugLines;

void collectDebug(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_debugLines.append(text);
}

std::vector<std::string> logPayloads(spdlog::sinks::ringbuffer_sink_mt& sink) {
    std::vector<std::string> payloads;
    for (const auto& message : sink.last_raw()) {
        payloads.emplace_back(message.payload.data(), message.payload.size());
    }
    return payloads;
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) {
            return i;
        }
    }
    return lines.size();
}

TEST(ProtocolClientFirstSession, UsbSetUpDuringConstructionGetsOptionsAndTexts) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
    spdlog::default_logger()->sinks().push_back(sink);
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);

    vonnCommon::setLogUseSysPath(true);
    vonnCommon::setLanguageShow(QStringLiteral("russian"));
    vonnCommon::setDeviceName(QString());
    {
        // The USB link does not connect here; the session stays open.
        protocolClient client(QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0275"));
        qInstallMessageHandler(previous);
        EXPECT_TRUE(client.hasSession());
        EXPECT_EQ(client.sessionOptions().join(',').toStdString(), "yes");
        EXPECT_EQ(client.languageTexts().strDisconnect.toStdString(), "Не в сети");

        // The first session of the process read the options it was given.
        const int created = g_debugLines.indexOf(QStringLiteral("create log"));
        ASSERT_GE(created, 0) << g_debugLines.join('\n').toStdString();
        EXPECT_EQ(g_debugLines.value(created + 1).toStdString(), "log use syspath");

        // The texts were in place before the set-up began.
        const std::vector<std::string> lines = logPayloads(*sink);
        const std::size_t texts = indexOf(lines, "strShow is russian");
        const std::size_t setUp = indexOf(lines, "WinUsb Init GetDeviceConfig");
        ASSERT_LT(texts, lines.size());
        ASSERT_LT(setUp, lines.size());
        EXPECT_LT(texts, setUp);
    }
}

}  // namespace
