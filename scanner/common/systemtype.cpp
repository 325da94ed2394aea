/*
 * Turns the product name and kernel version a system reports into a system code and two yes/no
 * answers. The classifying functions work on the texts passed in; on a Windows name the Windows
 * build also asks the platform layer for the version and vonnCommon for the bitness. The product
 * name comes from Qt unless an override is set, and one mutex guards that override.
 */
#include "common/systemtype.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>

#include "common/clientlog.h"
#include "common/vonncommon.h"

#if KOZU_WINDOWS_BUILD
#include "sysinfo/winsysinfo.h"
#endif

namespace kozu::scanner {
namespace {

#if KOZU_WINDOWS_BUILD
// Only Windows 7 gets a code of its own. Any other version gives 0, and so does a Windows 7 whose
// bitness is neither 64 nor 32, such as the -1 of a failed lookup.
int windowsSystemType() {
    if (!platform::win::isWindows7(platform::win::windowsVersion())) {
        return 0;
    }
    CLIENT_LOG_INFO("is win 7");
    const int bits = vonnCommon::getSysBit();
    CLIENT_LOG_INFO("sys bit is {}", bits);
    if (bits == 64) {
        CLIENT_LOG_INFO("is win7 64");
        return 6;
    }
    if (bits == 32) {
        CLIENT_LOG_INFO("is win7 32");
        return 5;
    }
    return 0;
}
#else
int windowsSystemType() {
    return 0;
}
#endif

QMutex productNameLock;
QString productNameOverride;  // guarded by productNameLock

}  // namespace

QString systemProductName() {
    QMutexLocker locker(&productNameLock);
    // The result is built before the locker lets go, so a concurrent change of the override cannot
    // disturb the copy.
    return productNameOverride.isEmpty() ? QSysInfo::prettyProductName() : productNameOverride;
}

void setSystemProductNameForTests(const QString& name) {
    QMutexLocker locker(&productNameLock);
    productNameOverride = name;
}

int systemTypeFor(const QString& prettyProductName) {
    CLIENT_LOG_INFO("prettyProductName is {}", prettyProductName.toStdString());
    if (prettyProductName.contains(QLatin1String("Windows"))) {
        return windowsSystemType();
    }
    if (prettyProductName.contains(QLatin1String("Kylin"))) {
        return 1;
    }
    if (prettyProductName.contains(QLatin1String("UnionTech"))) {
        return 2;
    }
    if (prettyProductName.contains(QLatin1String("Ubuntu"))) {
        return 3;
    }
    if (prettyProductName.contains(QLatin1String("Astra"))) {
        return 4;
    }
    CLIENT_LOG_WARN("system others");
    return 0;
}

bool isKylinV10Sp1For(const QString& prettyProductName, const QString& kernelVersion) {
    CLIENT_LOG_INFO("prettyProductName is {}", prettyProductName.toStdString());
    CLIENT_LOG_INFO("kernelVersion is {}", kernelVersion.toStdString());
    // The name must match exactly while the kernel text need only contain the number; either one
    // is enough.
    return prettyProductName == QLatin1String("Kylin V10 SP1") ||
           kernelVersion.contains(QLatin1String("20201125"));
}

bool isLoongarchFor(const QString& prettyProductName, const QString& kernelVersion) {
    CLIENT_LOG_INFO("prettyProductName is {}", prettyProductName.toStdString());
    if (!prettyProductName.contains(QLatin1String("UnionTech"))) {
        return false;
    }
    CLIENT_LOG_INFO("kernelVersion is {}", kernelVersion.toStdString());
    return kernelVersion.contains(QLatin1String("loongson"));
}

}  // namespace kozu::scanner
