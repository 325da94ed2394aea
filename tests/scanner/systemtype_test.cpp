// Operating-system detection, bitness and the port-number generator.
#include <gtest/gtest.h>

#include "common/systemtype.h"
#include "common/vonncommon.h"

#if KOZU_WINDOWS_BUILD
#include "sysinfo/winsysinfo.h"
#endif

namespace {

using kozu::scanner::systemTypeFor;

// The name is matched by case-sensitive text, and the order of the tests decides when two words
// fit: "Windows 7 Kylin" gives 0, not the 1 of Kylin. The code 0 is also the answer for a name
// that matches nothing, such as Debian.
TEST(SystemType, ByProductName) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"Windows 10 Version 2009", 0}, {"Windows 7 Kylin", 0},  // Windows test comes first
        {"Kylin V10 SP1", 1},           {"UnionTech OS Desktop 20", 2},
        {"Ubuntu 22.04.3 LTS", 3},      {"Astra Linux 1.7", 4},
        {"Debian GNU/Linux 12", 0},     {"kylin v10", 0},  // case matters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemTypeFor(QString::fromLatin1(c.name)), c.code) << c.name;
    }
}

#if KOZU_WINDOWS_BUILD
namespace win = kozu::platform::win;

// The simulated system state is shared by the whole process, so it is reset after each test, even
// one with failed checks; otherwise a faked version would leak into the next test.
class WindowsSystemTest : public ::testing::Test {
protected:
    void TearDown() override { win::resetSysInfoState(); }
};

// The bitness decides the Windows 7 code: 64 gives 6, 32 gives 5, and -1, returned when kernel32
// is not loaded, gives 0. In the fourth row the native value is Amd64, but without the export the
// program's Intel value counts, so the result is 32 and 5.
TEST_F(WindowsSystemTest, Windows7ByBitness) {
    const struct {
        bool kernel32;
        bool nativeExport;
        std::uint16_t native;
        std::uint16_t program;
        int bits;
        int code;
    } cases[] = {
        {true, true, win::kProcessorArchitectureAmd64, win::kProcessorArchitectureIntel, 64, 6},
        {true, true, win::kProcessorArchitectureIa64, win::kProcessorArchitectureIntel, 64, 6},
        {true, true, win::kProcessorArchitectureIntel, win::kProcessorArchitectureIntel, 32, 5},
        // Without the native call a 32-bit program sees its own view.
        {true, false, win::kProcessorArchitectureAmd64, win::kProcessorArchitectureIntel, 32, 5},
        {false, true, win::kProcessorArchitectureAmd64, win::kProcessorArchitectureIntel, -1, 0},
    };
    for (const auto& c : cases) {
        // A fresh state for each row keeps fields of the previous row from carrying over.
        win::SysInfoState state;
        state.kernel32Loaded = c.kernel32;
        state.exportsNativeSystemInfo = c.nativeExport;
        state.nativeArchitecture = c.native;
        state.programArchitecture = c.program;
        // Windows 7 reports itself as version 6.1; the rows vary only the bitness.
        state.version = {6, 1};
        win::setSysInfoState(state);
        EXPECT_EQ(vonnCommon::getSysBit(), c.bits);
        EXPECT_EQ(systemTypeFor(QStringLiteral("Windows 7 Ultimate")), c.code);
    }
}

// Name and version both count: a Windows name with version 10.0 gives 0, and version 6.1 does not
// turn a Kylin name into a Windows 7 code.
TEST_F(WindowsSystemTest, OtherWindowsVersionsAreZero) {
    win::SysInfoState state;
    state.version = {10, 0};
    win::setSysInfoState(state);
    EXPECT_EQ(systemTypeFor(QStringLiteral("Windows 10 Version 2009")), 0);
    state.version = {6, 1};
    win::setSysInfoState(state);
    EXPECT_EQ(systemTypeFor(QStringLiteral("Kylin V10")), 1);  // not a Windows name
}
#endif

// A plain "Kylin V10" is accepted with kernel 5.4.18-20201125, while a name with SP2 is refused
// even with 5.4.18. The Loongarch check needs both the UnionTech name and "loongson" in lower case
// in the kernel text; either one alone is not enough.
TEST(SystemType, KylinAndLoongarch) {
    using kozu::scanner::isKylinV10Sp1For;
    using kozu::scanner::isLoongarchFor;
    EXPECT_TRUE(isKylinV10Sp1For(QStringLiteral("Kylin V10 SP1"), QStringLiteral("5.4.18")));
    EXPECT_TRUE(isKylinV10Sp1For(QStringLiteral("Kylin V10"), QStringLiteral("5.4.18-20201125")));
    EXPECT_FALSE(isKylinV10Sp1For(QStringLiteral("Kylin V10 SP2"), QStringLiteral("5.4.18")));
    EXPECT_TRUE(isLoongarchFor(QStringLiteral("UnionTech OS"), QStringLiteral("4.19-loongson-3")));
    EXPECT_FALSE(isLoongarchFor(QStringLiteral("UnionTech OS"), QStringLiteral("4.19-Loongson")));
    EXPECT_FALSE(isLoongarchFor(QStringLiteral("Kylin"), QStringLiteral("4.19-loongson-3")));
}

TEST(Random, StaysInItsRange) {
    // The upper end is exclusive, so {5, 6} can give only 5, and {-10, 10} covers a negative lower
    // end. Twenty draws per range are a sample, not a proof.
    for (const auto& range : {std::pair<int, int>{20000, 30000}, {5, 6}, {-10, 10}}) {
        for (int i = 0; i < 20; ++i) {
            const int value = vonnCommon::getRandom(range.first, range.second);
            EXPECT_GE(value, range.first);
            EXPECT_LT(value, range.second);
        }
    }
    // An empty range gives its lower end instead of dividing by zero.
    EXPECT_EQ(vonnCommon::getRandom(7, 7), 7);
    // A reversed range counts as empty too and gives its first argument, 9, not the smaller 3.
    EXPECT_EQ(vonnCommon::getRandom(9, 3), 9);
}

}  // namespace
