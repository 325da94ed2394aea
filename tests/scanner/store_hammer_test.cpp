// Several threads use the settings store at once: writers and readers of the
// texts, flags, lists and collections. Meant to run under ThreadSanitizer,
// where a missing lock shows up as a reported race.
#include <gtest/gtest.h>

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/vonncommon.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;
constexpr int kListReadEvery = 25;

// Every device info written has a name of the form "Norvale.M<n>".
bool isWrittenName(const QString& name) {
    return name.isEmpty() || name.startsWith(QStringLiteral("Norvale.M"));
}

TEST(VonnCommonHammer, AccessorsFromManyThreads) {
    // The store logs on some setters; keep the console quiet meanwhile.
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level(spdlog::level::off);
    const QtMessageHandler qtHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    vonnCommon::clearManualDevices();
    vonnCommon::clearScanFilePath();

    std::atomic<int> badNames{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &badNames] {
            for (int i = 0; i < kRounds; ++i) {
                const QString n = QString::number(t * kRounds + i);
                vonnCommon::setDeviceInfo(
                    QStringLiteral("net;Norvale.M%1.x;10.0.0.%2").arg(n).arg(1 + i % 200));
                vonnCommon::setSkarn(QStringLiteral("Norvale.M%1%").arg(n));
                vonnCommon::setShowAllDevices(i % 2 ? QStringLiteral("YES") : QStringLiteral("no"));
                vonnCommon::setUiSkinType(i % 3);
                vonnCommon::saveManualDevice(QStringLiteral("net;Norvale.M%1;10.0.0.1").arg(n));
                vonnCommon::saveScanFilePath({QStringLiteral("/nowhere/%1.pdf").arg(n)});
                vonnCommon::setLanguageShow(i % 2 ? QString() : QStringLiteral("english"));
#if KOZU_WINDOWS_BUILD
                vonnCommon::setLinuxUsbIdMap({{QStringLiteral("206d"), n}});
                vonnCommon::setIsIDScan(QStringLiteral("yes"));
                (void)vonnCommon::getLinuxUsbIdMap();
#endif
                if (!isWrittenName(vonnCommon::getDeviceName())) {
                    ++badNames;
                }
                (void)vonnCommon::getDeviceInfo();
                (void)vonnCommon::getSkarn();
                (void)vonnCommon::getShowAllDevices();
                (void)vonnCommon::getUiSkinType();
                if (i % kListReadEvery == 0) {
                    // The lists grow all along; copying them each round would
                    // make the test quadratic.
                    (void)vonnCommon::getManualDevices();
                    (void)vonnCommon::getScanFilePaths();
                }
                (void)vonnCommon::getLanguageShow();
                (void)vonnCommon::checkIsRightDevice(vonnCommon::getSkarn(),
                                                     vonnCommon::getDeviceName());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    spdlog::default_logger()->set_level(level);
    qInstallMessageHandler(qtHandler);

    EXPECT_EQ(badNames.load(), 0);
    EXPECT_EQ(vonnCommon::getManualDevices().size(), kThreads * kRounds);
    EXPECT_EQ(vonnCommon::getScanFilePaths().size(), kThreads * kRounds);
    EXPECT_TRUE(vonnCommon::getSkarn().startsWith(QStringLiteral("Norvale.M")));
    vonnCommon::clearManualDevices();
    vonnCommon::clearScanFilePath();
}

}  // namespace
