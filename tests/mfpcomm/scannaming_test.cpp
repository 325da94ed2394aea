// How received scan files are named.
#include <gtest/gtest.h>

#include "kozumfpscannaming.h"

namespace {

using kozu::scannaming::finalName;
using kozu::scannaming::Rule;
using kozu::scannaming::withSuffix;

TEST(ScanNaming, FinalNameFromTheRecordsBaseAndTheDevicesName) {
    struct Case {
        const char* base;
        const char* device;
        const char* format;
        const char* single;
        const char* continuous;
    };
    const Case cases[] = {
        // The page number of a JPEG page comes from the device name's last
        // '_' (single) or its first (continuous).
        {"scan_number", "A_0001.jpg", "jpeg", "scan_0001.jpg", "scan_0001.jpg"},
        {"scan_number", "A_B_0001.jpg", "jpg", "scan_0001.jpg", "scan_B_0001.jpg"},
        {"scan_number", "A_0001.jpg", "pdf", "scan.jpg", "scan_0001.jpg"},
        {"scan_number", "A.B_0001.pdf", "pdf", "scan.B_0001.pdf", "scan_0001.pdf"},
        // A '_' only at the very start does not count.
        {"scan_number", "_0001.jpg", "jpeg", "scan.jpg", "scan.jpg"},
        {"number", "A_0001.jpg", "jpeg", "number_0001.jpg", "number_0001.jpg"},
        {"my_scan_number", "A_7.tif", "tiff", "my_scan.tif", "my_scan_7.tif"},
        // Without "number" the base takes the device name's extension.
        {"report", "A_0001.jpg", "jpeg", "report.jpg", "report.jpg"},
        {"temp", "IMG_0001.jpg", "jpeg", "temp.jpg", "temp.jpg"},
        {"report", "A.tar.gz", "pdf", "report.tar.gz", "report.tar.gz"},
        {"report", "NODOT", "pdf", "reportNODOT", "reportNODOT"},
        {"Number", "A_1.jpg", "jpeg", "Number.jpg", "Number.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " / " + c.device);
        EXPECT_EQ(finalName(c.base, c.device, c.format, Rule::Single), QString(c.single));
        EXPECT_EQ(finalName(c.base, c.device, c.format, Rule::Continuous), QString(c.continuous));
    }
}

// Bidirectional overrides and isolates, zero-width and other formatting
// characters (tags beyond the first plane among them), controls and line
// separators never reach a stored name: the name reads as it is.
TEST(ScanNaming, HiddenCharactersOfTheDevicesNameAreDropped) {
    struct Case {
        const char* base;
        const char* device;
        const char* single;
        const char* continuous;
        const char* tavik;  // single-file Tavik scan, counter 1
    };
    const Case cases[] = {
        {"scan_number", "A_0001\u202Egpj.exe", "scan_0001gpj.exe", "scan_0001gpj.exe",
         "scan_0001gpj.exe"},
        {"scan_number", "A\u200B_\u20660001\u2069.jpg", "scan_0001.jpg", "scan_0001.jpg",
         "scan_0001.jpg"},
        {"report", "x\u200F.j\u2028pg\U000E0041", "report.jpg", "report.jpg", "report.jpg"},
        // A '_' that only hidden characters precede is the first character.
        {"scan_number", "\u202D_0001.jpg", "scan.jpg", "scan.jpg", "scan.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const QString device = QString::fromUtf8(c.device);
        EXPECT_EQ(finalName(c.base, device, "jpeg", Rule::Single), QString(c.single));
        EXPECT_EQ(finalName(c.base, device, "jpeg", Rule::Continuous), QString(c.continuous));
        EXPECT_EQ(kozu::scannaming::tavikFinalName(c.base, device, false, 1), QString(c.tavik));
    }
    EXPECT_EQ(kozu::scannaming::withoutHiddenCharacters(
                  QString::fromUtf8("\u202Ea\u00ADb\u0007c\u007F\uFEFFd\U0001F600")),
              QString::fromUtf8("abcd\U0001F600"));
}

TEST(ScanNaming, SuffixGoesBeforeTheExtension) {
    EXPECT_EQ(withSuffix("report.jpg", 2), QString("report(2).jpg"));
    EXPECT_EQ(withSuffix("a.b.pdf", 3), QString("a.b(3).pdf"));
    EXPECT_EQ(withSuffix("noext", 2), QString("noext(2)"));
    EXPECT_EQ(withSuffix(".hidden", 2), QString(".hidden(2)"));
}

// A name longer than a file system takes (255 bytes of UTF-8) loses whole
// characters at the end of its stem; the extension and the suffix stay.
TEST(ScanNaming, NamesTooLongForAFileSystemLoseTheEndOfTheirStem) {
    const QString umlaut = QString::fromUtf8("\u00FC");     // two bytes
    const QString smile = QString::fromUtf8("\U0001F600");  // four bytes, a surrogate pair
    auto times = [](const QString& unit, int n) { return unit.repeated(n); };
    struct Case {
        const char* what;
        QString name;
        int suffix;  // 0: none
        QString fitted;
    };
    const Case cases[] = {
        {"fits", "a" + times("n", 250) + ".jpg", 0, "a" + times("n", 250) + ".jpg"},
        {"one byte over", times("n", 252) + ".jpg", 0, times("n", 251) + ".jpg"},
        {"suffix", times("n", 251) + ".jpg", 2, times("n", 248) + "(2).jpg"},
        {"no extension", times("n", 300), 0, times("n", 255)},
        {"no extension, suffix", times("n", 300), 12, times("n", 251) + "(12)"},
        {"a leading dot is no extension", "." + times("n", 300), 0, "." + times("n", 254)},
        {"two-byte characters", times(umlaut, 200) + ".jpg", 0, times(umlaut, 125) + ".jpg"},
        {"surrogate pairs", times(smile, 100) + ".jpg", 0, times(smile, 62) + ".jpg"},
        {"surrogate pairs, suffix", times(smile, 63) + ".jpg", 3, times(smile, 62) + "(3).jpg"},
        // Only an extension that leaves no room for the stem's first
        // character is shortened itself.
        {"extension too long", "x." + times("e", 300), 0, "x." + times("e", 253)},
        {"extension too long, suffix", "x." + times("e", 300), 2, "x(2)." + times("e", 250)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString got =
            c.suffix == 0 ? kozu::scannaming::fittedName(c.name) : withSuffix(c.name, c.suffix);
        EXPECT_EQ(got, c.fitted);
        EXPECT_LE(got.toUtf8().size(), 255);
        // No character was cut in half.
        EXPECT_EQ(QString::fromUtf8(got.toUtf8()), got);
    }

    // The names the rules make: the first file's name as the rules give it,
    // where that fits.
    const QString device = "A_" + times("n", 249) + ".jpg";  // 255 bytes
    const QString stored = "scan_" + times("n", 246) + ".jpg";
    EXPECT_EQ(finalName("scan_number", device, "jpeg", Rule::Single), stored);
    EXPECT_EQ(finalName("scan_number", device, "jpeg", Rule::Continuous), stored);
    EXPECT_EQ(kozu::scannaming::tavikFinalName("scan_number", device, true, 1), stored);
    EXPECT_EQ(finalName("scan_number", "ABCD_" + times("n", 246) + ".jpg", "jpeg", Rule::Single),
              "scan_" + times("n", 246) + ".jpg");
    EXPECT_EQ(finalName(times("r", 300), "x.pdf", "pdf", Rule::Single), times("r", 251) + ".pdf");
    EXPECT_EQ(kozu::scannaming::tavikFinalName(times("r", 300) + "_number", "0001.tif", true, 7),
              times("r", 251) + ".tif");
}

}  // namespace

namespace {

TEST(ScanNaming, TavikFinalNameUsesTheFileCounterInMultiFileScans) {
    struct Case {
        const char* base;
        const char* device;
        int counter;
        const char* single;
        const char* multi;
    };
    const Case cases[] = {
        {"scan_number", "img_0003.jpg", 3, "scan_0003.jpg", "scan_0003.jpg"},
        {"report", "x.pdf", 1, "report.pdf", "report.pdf"},
        {"a_b_number", "p.tif", 3, "a_b.tif", "a_b_3.tif"},
        {"scan_number", "0001.jpg", 2, "scan.jpg", "scan_2.jpg"},
        // A '_' at the very start does not count; the first '_' decides.
        {"scan_number", "_a_1.jpg", 4, "scan.jpg", "scan_4.jpg"},
        {"scan_number", "a_b_1.jpg", 4, "scan_b_1.jpg", "scan_b_1.jpg"},
        {"number", "NODOT", 5, "numberNODOT", "number_5NODOT"},
        {"Number", "a_1.jpg", 1, "Number.jpg", "Number.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " / " + c.device);
        EXPECT_EQ(kozu::scannaming::tavikFinalName(c.base, c.device, false, c.counter),
                  QString(c.single));
        EXPECT_EQ(kozu::scannaming::tavikFinalName(c.base, c.device, true, c.counter),
                  QString(c.multi));
    }
}

}  // namespace
