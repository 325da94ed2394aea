// vonnCommon: waiting, host and system facts, port numbers, ping, MAC address.

#include "common/vonncommon.h"

#include <QDebug>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSysInfo>
#include <QTime>
#include <QTimer>

#include <random>

#include "common/clientlog.h"
#include "common/pingcheck.h"
#include "common/systemtype.h"

#if KOZU_WINDOWS_BUILD
#include "sysinfo/winsysinfo.h"
#endif

// Waits in a nested event loop, so timers, repaints and slots go on running meanwhile. A caller
// must therefore expect to be entered again before this returns.
void vonnCommon::kozuSleepMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString vonnCommon::getHostName() {
    return QHostInfo::localHostName();
}

#if KOZU_WINDOWS_BUILD
// Gives 64 or 32 for the processor, not for this process, and -1 when the kernel module cannot be
// found.
int vonnCommon::getSysBit() {
    namespace win = kozu::platform::win;
    const win::ModuleHandle kernel = win::getModuleHandle(L"kernel32");
    if (kernel == nullptr) {
        return -1;
    }
    win::SystemInfo info;
    // GetNativeSystemInfo is looked up at run time, with getSystemInfo as the fallback. In a
    // 32-bit process on 64-bit Windows the plain call describes the emulated 32-bit processor, so
    // the native one is preferred.
    const auto native = reinterpret_cast<win::GetSystemInfoProc>(
        win::getProcAddress(kernel, "GetNativeSystemInfo"));
    if (native != nullptr) {
        native(&info);
    } else {
        win::getSystemInfo(&info);
    }
    if (info.processorArchitecture == win::kProcessorArchitectureAmd64 ||
        info.processorArchitecture == win::kProcessorArchitectureIa64) {
        return 64;
    }
    return 32;
}
#endif

int vonnCommon::getSystemType() {
    return kozu::scanner::systemTypeFor(kozu::scanner::systemProductName());
}

bool vonnCommon::isKylinV10Sp1() {
    return kozu::scanner::isKylinV10Sp1For(QSysInfo::prettyProductName(),
                                           QSysInfo::kernelVersion());
}

bool vonnCommon::isLoongarch() {
    return kozu::scanner::isLoongarchFor(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

// The range is half open: min can come out, max cannot. With min 10, max 15 and a generator value
// of 7 the result is 10 + 7 % 5 = 12. The difference max - min must fit in an int.
int vonnCommon::getRandom(int min, int max) {
    if (max <= min) {
        // An empty range has no number in it; the modulo below would divide
        // by zero.
        qDebug() << "random range empty " << min << max;
        return min;
    }
    // Seeded anew on every call: calls within one second give the same value.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(
        QTime::currentTime().msecsSinceStartOfDay() / 1000));
    const auto span = static_cast<std::minstd_rand::result_type>(max - min);
    const int result = min + static_cast<int>(generator() % span);
    qDebug() << result;
    return result;
}

// Blocks the caller until ping ends or a wait runs out. Host names are refused before a process
// starts, so what reaches the argument list is a plain IPv4 literal.
bool vonnCommon::isPingOk(QString address) {
    namespace ping = kozu::scanner::ping;
    if (!ping::isPlainIpv4Literal(address)) {
        CLIENT_LOG_WARN("ping refused, not an IPv4 address: {}", address.toStdString());
        return false;
    }
    QProcess process;
    process.start(ping::pingProgram(), ping::pingArguments(address), QIODevice::ReadWrite);
    if (!process.waitForStarted(ping::kPingWaitMs)) {
        return false;
    }
    // Ping gets no input; closing the channel lets it see the end of its input at once.
    process.closeWriteChannel();
    if (!process.waitForFinished(ping::kPingWaitMs)) {
        CLIENT_LOG_WARN("ping {} no end within {} ms", address.toStdString(), ping::kPingWaitMs);
        process.kill();
        // kill only asks for the end. This second wait collects the process, so that the QProcess
        // is not destroyed while it still runs.
        process.waitForFinished(ping::kPingReapWaitMs);
        return false;
    }
    // The exit code has a meaning only after a normal exit, so the status is tested with it.
    const bool exitedWithZero =
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return ping::pingOutputMeansReachable(process.readAll(), exitedWithZero);
}

// Considers interfaces that are up, running, not loopback and have an IPv4 address. The result is
// empty when there is none.
QString vonnCommon::getMac() {
    QString mac;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& netInterface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = netInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const QList<QNetworkAddressEntry> entries = netInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip == QHostAddress(QHostAddress::LocalHost) ||
                ip.protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            // A later match overwrites an earlier one, so with two suitable interfaces the last in
            // the system's list supplies the address.
            mac = netInterface.hardwareAddress();
        }
    }
    return mac;
}
