// The shared constants header.
#include <gtest/gtest.h>

#include <QStringList>

#include "kozuscanconst.h"

namespace {

// Checks constants whose text depends on the build flavour, then the shape of the '%'-separated
// device lists and the Windows device and registry paths. Entries are counted by splitting at '%'
// and dropping the empty last part that a closing '%' leaves, so "a%b%" counts as 2 and an empty
// list as 0.
int entries(const QString& list) {
    QStringList parts = list.split(QLatin1Char('%'));
    if (parts.last().isEmpty()) {
        parts.removeLast();
    }
    return parts.size();
}

TEST(ScanConstants, FlavourValues) {
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(strVersion, QStringLiteral("V6.1.59"));
    EXPECT_EQ(DEVICE_NAME_GQ_MODEL_DUPLEX, QStringLiteral("RLO-GQ8%RLU-GQ8%Norvale.RHA-J958QH%"));
    EXPECT_EQ(NOT_DEVICE_CONNECT, QStringLiteral("not-device-connect"));
    EXPECT_EQ(PORT_MANUALIP, QStringLiteral("MANUALIP"));
#else
    EXPECT_EQ(strVersion, QStringLiteral("V6.1.39"));
    EXPECT_EQ(DEVICE_NAME_GQ_MODEL_DUPLEX, QStringLiteral("RLU-GQ8%Norvale.RHA-J958QH%"));
#endif
}

TEST(ScanConstants, ListsAndPaths) {
    EXPECT_EQ(entries(DEVICE_NAME_PJ6_MODEL_DUPLEX), 12);
    EXPECT_EQ(entries(DEVICE_NAME_MERROW_MODEL_DUPLEX), 8);
    EXPECT_EQ(entries(DEVICE_NAME_MERROW_WIN_USB), 8);
    EXPECT_EQ(entries(DEVICE_NAME_UI_SET_MODEL_SKARN), 26);
    for (const QString& list :
         {DEVICE_NAME_PJ6_MODEL_DUPLEX, DEVICE_NAME_GQ_MODEL_DUPLEX,
          DEVICE_NAME_MERROW_MODEL_DUPLEX, DEVICE_NAME_MERROW_WIN_USB,
          DEVICE_NAME_MERROW_USB_MULTI_SCAN, DEVICE_NAME_UI_SET_MODEL_SKARN}) {
        EXPECT_TRUE(list.endsWith(QLatin1Char('%'))) << list.toStdString();
    }
    // Unlike the lists above, this one has no closing '%', which is why it stays out of the loop.
    EXPECT_FALSE(DEIVEC_NAME_SAFE.endsWith(QLatin1Char('%')));

    // Single backslashes at run time.
    EXPECT_TRUE(strUsbDevice.startsWith(QStringLiteral("\\\\?\\usb#vid_206d&pid_0231#")));
    // The prefix already holds all three, so no further backslash may follow it.
    EXPECT_EQ(strUsbDevice.count(QLatin1Char('\\')), 3);
    EXPECT_EQ(winUsbRegPath.count(QLatin1Char('\\')), 4);
}

}  // namespace
