// The OFD document writer: the identifier generator against known states, the
// XML parts against golden text (clock and identifier injected), whole
// packages from JPEG and TIFF pictures read back with unzip, xmllint and
// XPath, page sizes from the pictures' own resolution, and the failures that
// must leave no package behind and the user's files untouched.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ofd/ofdgenerator.h"
#include "ofd/ofdpicture.h"
#include "ofd/ofdxml.h"
#include "ofd/uuid4.h"
#include "ofdtestpictures.h"

namespace {

using kozu::scanner::ofd::PageSize;
using kozutest::Density;
using kozutest::readFile;
using kozutest::runTool;
using kozutest::ToolResult;
using kozutest::writeJpeg;
using kozutest::writeTiff;

// File size limit that a picture resource of the failure case exceeds.
constexpr rlim_t kFileSizeLimitBytes = 100 * 1024;

// Month, day, hour, minute and second are all single digits, so the expected text
// 2026-03-07T09:05:02 also proves that each is padded with a zero.
const QDateTime kClock(QDate(2026, 3, 7), QTime(9, 5, 2));
// Shaped like a generated identifier: 32 hex digits without dashes, a 4 at index 12 and an 8 at
// index 16.
const QByteArray kDocId("0123456789ab4def8123456789abcdef");

// An export with the clock and the identifier fixed.
bool exportPictures(const QVector<QString>& pictures, const QString& workFolder,
                    const PageSize& area, QString* failure = nullptr,
                    QString* failedItem = nullptr) {
    // `area` is the page size written into Document.xml for the document as a whole. The pages
    // themselves take their size from their own picture, so the two may differ in a package of
    // several pictures.
    ofdGenerator generator;
    generator.setClock([] { return kClock; });
    generator.setDocumentId([] { return kDocId; });
    const bool ok = generator.generateOFD(pictures, pictures.size(),
                                          workFolder.toUtf8().constData(), area.width, area.height);
    // Both texts are read after the export whether it succeeded or not; a caller that does not
    // care passes nothing and gets only the result.
    if (failure != nullptr) {
        *failure = generator.failure();
    }
    if (failedItem != nullptr) {
        *failedItem = generator.failedItem();
    }
    return ok;
}

// The package unpacked by unzip into a folder of its own.
class Unpacked {
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // unzip is recorded here as a test failure and kept in `m_ok`. Callers assert ok() before they
    // read any part.
    explicit Unpacked(const QString& package) {
        const ToolResult r = runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), package,
                                                               QStringLiteral("-d"), m_dir.path()});
        m_ok = r.exitCode == 0;
        if (!m_ok) {
            ADD_FAILURE() << "unzip: " << r.output.toStdString();
        }
    }
    bool ok() const { return m_ok; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }

    // Every file and folder, relative, sorted.
    QStringList entries() const {
        // A folder is listed with a trailing slash, so after sorting it stands directly before its
        // own contents: "Doc_0/", then "Doc_0/Document.xml".
        QStringList names;
        collect(m_dir.path(), QString(), names);
        names.sort();
        return names;
    }

    // xmllint's reading of an XPath expression over one part.
    QString xpath(const QString& part, const QString& expression) const {
        // The expressions passed in match elements by local-name(), because the parts put them in
        // the ofd namespace and no prefix is registered with xmllint here. The output ends in a
        // line break, which trimmed() takes off before the comparison.
        const ToolResult r =
            runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, path(part)});
        // EXPECT rather than ASSERT, since a function that returns a value cannot hold an ASSERT.
        // After a failure the caller still gets whatever xmllint printed, and its own comparison
        // fails as well.
        EXPECT_EQ(r.exitCode, 0) << part.toStdString() << ": " << expression.toStdString()
                                 << r.output.toStdString();
        return QString::fromUtf8(r.output).trimmed();
    }

private:
    // Walks the tree depth first. `prefix` is either empty or ends in a slash, so names can be
    // joined to it directly: "" leads to "Doc_0/", that to "Doc_0/Res/", and that to
    // "Doc_0/Res/Image_1.jpg".
    static void collect(const QString& root, const QString& prefix, QStringList& names) {
        const QDir dir(root + QLatin1Char('/') + prefix);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString name = prefix + info.fileName();
            if (info.isDir()) {
                names << name + QLatin1Char('/');
                collect(root, name + QLatin1Char('/'), names);
            } else {
                names << name;
            }
        }
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Everything in a folder, hidden entries too.
QStringList folderEntries(const QString& folder) {
    // Hidden and System entries are asked for so that a temporary file with a leading dot or a
    // dangling link would show up too. The list comes sorted by name, which lets tests compare it
    // with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                  QDir::System);
}

// Each test gets a new fixture object and with it a fresh temporary folder, deleted at the end.
// Exports go to the subfolder "out", so that a test can also place files outside the output
// folder, beside it.
class OfdTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // output folder being there.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_out = m_dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(m_out));
    }
    QString out(const QString& name) const { return m_out + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    QString m_out;
};

// ---------------------------------------------------------------- identifiers

TEST(OfdIdentifier, KnownStatesGiveKnownDigitsAndTheLayoutHolds) {
    // With the state given, the digits are fully determined. Two identifiers in a row are pinned,
    // so a change in how the state advances is noticed as well as a change in how the digits are
    // formed.
    uuid4_set_state(0x0123456789abcdefull, 0xfedcba9876543210ull);
    char id[kUuid4BufferBytes];
    uuid4_generate(id);
    EXPECT_STREQ(id, "5f33146ac0e94aaa845603d44bc31247");
    // The state goes on: the next identifier differs.
    uuid4_generate(id);
    EXPECT_STREQ(id, "16707390fa8e49e88549c19ce75b165b");

    // Each round starts with uuid4_init. If that put the generator back to the same state every
    // time, the same identifier would return and the set would hold fewer than 50 entries.
    std::set<std::string> seen;
    for (int n = 0; n < 50; ++n) {
        ASSERT_EQ(uuid4_init(), 0);
        uuid4_generate(id);
        const std::string text(id);
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        // In a version 4 UUID written without dashes, index 12 holds the version digit and index
        // 16 the variant, whose two fixed upper bits leave only 8, 9, a or b.
        EXPECT_EQ(text[12], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
}

// ----------------------------------------------------------------- XML parts

TEST(OfdXml, PartsMatchTheirGoldenText) {
    // Not the paper size in millimetres: this is what a 2480 x 3508 picture without a resolution
    // gives at 3.8 pixels a millimetre, 652.6 x 923.2 cut to whole numbers.
    const PageSize a4{652, 923};
    EXPECT_EQ(
        kozu::scanner::ofd::ofdEntryXml(kDocId, kClock),
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><ofd:OFD xmlns:ofd="http://www.ofdspec.org/2016" Version="1.0" DocType="OFD"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789ab4def8123456789abcdef</ofd:DocID><ofd:Creator>OFD Generator Demo</ofd:Creator><ofd:CreatorVersion>1.0</ofd:CreatorVersion><ofd:CreationDate>2026-03-07T09:05:02</ofd:CreationDate></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>)"));
    // Identifiers go up by four a page: page, layer, image object, resource. Two pages therefore
    // have the page IDs 1 and 5 and a MaxUnitID of 4 * 2 = 8. The line break after each Page
    // element is part of the expected text.
    EXPECT_EQ(
        kozu::scanner::ofd::documentXml(a4, 2),
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 652.000000 923.000000</ofd:PhysicalBox></ofd:PageArea><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes><ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:MaxUnitID>8</ofd:MaxUnitID></ofd:CommonData><ofd:Pages><ofd:Page ID="1" BaseLoc="Pages/Page_0/Content.xml"/>
<ofd:Page ID="5" BaseLoc="Pages/Page_1/Content.xml"/>
</ofd:Pages></ofd:Document>)"));
    // The list holds one file extension per picture, in page order. The resource takes the last of
    // its page's four identifiers, hence 4 and 8. Image files count from 1, while the page folders
    // count from 0.
    EXPECT_EQ(
        kozu::scanner::ofd::documentResXml({"jpg", "tif"}),
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Res"><ofd:MultiMedias><ofd:MultiMedia ID="4" Type="Image"><ofd:MediaFile>Image_1.jpg</ofd:MediaFile></ofd:MultiMedia>
<ofd:MultiMedia ID="8" Type="Image"><ofd:MediaFile>Image_2.tif</ofd:MediaFile></ofd:MultiMedia>
</ofd:MultiMedias></ofd:Res>)"));
    EXPECT_EQ(
        kozu::scanner::ofd::publicResXml(),
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Res"><ofd:Fonts></ofd:Fonts><ofd:ColorSpaces></ofd:ColorSpaces></ofd:Res>)"));
    // The second argument is the last identifier used by the pages before, not a page index: 4
    // stands for the second page and gives layer 6, object 7 and resource 8. The CTM scales the
    // image to the full page, so width and height appear there again.
    EXPECT_EQ(
        kozu::scanner::ofd::contentXml(a4, 4),
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 652.000000 923.000000</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer ID="6" Type="Body"><ofd:ImageObject ID="7" CTM="652.000000 0 0 923.000000 0 0" Boundary="0 0 652.000000 923.000000" ResourceID="8"></ofd:ImageObject></ofd:Layer></ofd:Content></ofd:Page>)"));
    // An empty document: no page, no resource.
    EXPECT_TRUE(kozu::scanner::ofd::documentXml(a4, 0).contains(
        "<ofd:MaxUnitID>0</ofd:MaxUnitID></ofd:CommonData><ofd:Pages></ofd:Pages>"));
}

// Switches LC_NUMERIC to a locale that writes decimal commas: one the
// machine has, or one compiled here from the system's locale sources.
bool useCommaLocale(const QTemporaryDir& compiled) {
    // Formats a number to see what the C library really does; that setlocale accepts a name does
    // not show which decimal sign the locale uses.
    const auto writesComma = [] {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return std::string(probe) == "1,5";
    };
    // The first locale that passes stays active on return, and the caller has to restore the old
    // one.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr && writesComma()) {
            return true;
        }
    }
    // With -c localedef writes its output in spite of warnings, and it may then still report a
    // non-zero exit code. So success is judged by whether the compiled locale exists, not by the
    // code.
    const ToolResult made =
        runTool(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-c"),
                 QStringLiteral("-f"), QStringLiteral("UTF-8"), compiled.filePath("de_DE.UTF-8")});
    if (!QFileInfo::exists(compiled.filePath("de_DE.UTF-8"))) {
        ADD_FAILURE() << "localedef: " << made.output.toStdString();
        return false;
    }
    // glibc searches the LOCPATH folder for locales by name, so the variable has to be set before
    // setlocale is called. The folder belongs to the caller and must outlive the use of the
    // locale.
    qputenv("LOCPATH", QFile::encodeName(compiled.path()));
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && writesComma();
}

// Numbers in the XML need a decimal point whatever the user's locale. A comma from the C library
// or from Qt would turn 461.5 into "461,500000" and break the boxes and matrices.
TEST(OfdXml, NumbersKeepTheDecimalPointUnderACommaLocale) {
    // Copied into a string, because the text behind the returned pointer may be overwritten by the
    // next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    QTemporaryDir compiled;
    ASSERT_TRUE(useCommaLocale(compiled));
    // Qt keeps a default locale of its own, apart from the C library's, so both are switched to
    // German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(kozu::scanner::ofd::formatNumber(209.973333333), QByteArray("209.973333"));
    // The height occurs three times in a page: in PhysicalBox, in CTM and in Boundary. A count of
    // 3 shows that every one of them is written with a point.
    EXPECT_EQ(kozu::scanner::ofd::contentXml({326, 461.5}, 0).count("461.500000"), 3);
    EXPECT_EQ(kozu::scanner::ofd::creationDate(kClock), QByteArray("2026-03-07T09:05:02"));
    // Locale and environment belong to the whole process, so they are reset here; tests that run
    // later in the same program would otherwise format their numbers with commas.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    qunsetenv("LOCPATH");
}

// -------------------------------------------------------------- page sizes

TEST_F(OfdTest, PageSizeComesFromThePicturesOwnResolution) {
    struct Case {
        const char* name;
        bool tiff;
        int width, height;
        Density density;
        double mmWidth, mmHeight;
    };
    // The first density value is the unit, followed by the horizontal and vertical figures: 0 for
    // no resolution, 1 for dots per inch, 2 for dots per centimetre. The axes are converted
    // separately: 300 x 200 pixels at 150 x 100 dpi give 2 inches each way, a square page of 50.8
    // mm. Without a resolution the result is cut, not rounded: 1754 / 3.8 = 461.6 becomes 461.
    const Case cases[] = {
        // Without a resolution: 3.8 pixels a millimetre, whole millimetres.
        {"a4-none.jpg", false, 2480, 3508, {0, 0, 0}, 652, 923},
        {"half-none.jpg", false, 1240, 1754, {0, 0, 0}, 326, 461},
        {"none.tif", true, 1240, 1754, {0, 0, 0}, 326, 461},
        // Dots per inch and per centimetre, exact.
        {"300.jpg", false, 2480, 3508, {1, 300, 300}, 2480 * 25.4 / 300, 3508 * 25.4 / 300},
        {"150x100.jpg", false, 300, 200, {1, 150, 100}, 50.8, 50.8},
        {"cm.jpg", false, 400, 200, {2, 40, 20}, 100, 100},
        {"300.tif", true, 600, 900, {1, 300, 300}, 50.8, 76.2},
        {"cm.tif", true, 200, 100, {2, 20, 10}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out(QLatin1String(c.name));
        ASSERT_TRUE(c.tiff ? writeTiff(path, c.width, c.height, 1, c.density)
                           : writeJpeg(path, c.width, c.height, c.density));
        const auto geometry = kozu::scanner::ofd::readPictureGeometry(path);
        ASSERT_TRUE(geometry.has_value());
        EXPECT_EQ(geometry->widthPixels, c.width);
        EXPECT_EQ(geometry->heightPixels, c.height);
        const PageSize size = kozu::scanner::ofd::pageSizeFor(*geometry);
        // The tolerance is tight enough to tell an exact size from a rounded one: 2480 pixels at
        // 300 dpi are 209.973 mm, and 210 would fail.
        EXPECT_NEAR(size.width, c.mmWidth, 1e-3);
        EXPECT_NEAR(size.height, c.mmHeight, 1e-3);
    }
    // Neither kind, or nothing there.
    QFile garbage(out(QStringLiteral("garbage.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();
    // The name ends in .jpg, so it is the content that must be found unreadable. An unreadable
    // file and a missing one both give an empty optional.
    EXPECT_FALSE(kozu::scanner::ofd::readPictureGeometry(garbage.fileName()).has_value());
    EXPECT_FALSE(kozu::scanner::ofd::readPictureGeometry(out(QStringLiteral("gone.jpg"))));
}

// ----------------------------------------------------------- whole packages

TEST_F(OfdTest, OnePicturePackageHoldsEveryPartAndTheBytesOfThePicture) {
    const QString picture = out(QStringLiteral("a.jpg"));
    ASSERT_TRUE(writeJpeg(picture, 2480, 3508, {0, 0, 0}));
    const QString work = out(QStringLiteral("ofd_a"));
    // The size given here equals the one the picture yields by itself, so Document.xml and
    // Content.xml can both be checked against 652 x 923 below.
    ASSERT_TRUE(exportPictures({picture}, work, {652, 923}));

    // Only the package lies beside the picture.
    EXPECT_EQ(folderEntries(m_out), (QStringList{"a.jpg", "ofd_a.ofd"}));
    Unpacked package(work + QStringLiteral(".ofd"));
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(
        package.entries(),
        (QStringList{"Doc_0/", "Doc_0/Document.xml", "Doc_0/DocumentRes.xml", "Doc_0/Pages/",
                     "Doc_0/Pages/Page_0/", "Doc_0/Pages/Page_0/Content.xml", "Doc_0/PublicRes.xml",
                     "Doc_0/Res/", "Doc_0/Res/Image_1.jpg", "OFD.xml"}));
    // The picture has to go in byte for byte; one that was decoded and compressed again would fail
    // here even if it looked the same.
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Res/Image_1.jpg")), readFile(picture));
    // Golden parts with the clock and the identifier injected.
    EXPECT_EQ(package.read(QStringLiteral("OFD.xml")),
              kozu::scanner::ofd::ofdEntryXml(kDocId, kClock));
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Document.xml")),
              kozu::scanner::ofd::documentXml({652, 923}, 1));
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/DocumentRes.xml")),
              kozu::scanner::ofd::documentResXml({"jpg"}));
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/PublicRes.xml")),
              kozu::scanner::ofd::publicResXml());
    // The first page has no identifiers before it, so its content starts from 0 and uses 2, 3 and
    // 4, with 1 being the page's own.
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Pages/Page_0/Content.xml")),
              kozu::scanner::ofd::contentXml({652, 923}, 0));
    EXPECT_EQ(package.xpath(QStringLiteral("Doc_0/Pages/Page_0/Content.xml"),
                            QStringLiteral("string(//*[local-name()='ImageObject']/@CTM)")),
              QStringLiteral("652.000000 0 0 923.000000 0 0"));
}

// Checks that the parts agree with each other: the identifiers, locations and file names in one
// part must lead to the right entry in another, for pictures of three different sizes and
// extensions.
TEST_F(OfdTest, SeveralPicturesGiveOnePageEachWithTheirIdentifiers) {
    // JPEG at 300 dpi, a JPEG without resolution, a three-page TIFF at 200
    // dpi: one page and one resource each.
    const QVector<QString> pictures = {out(QStringLiteral("s_1.jpg")),
                                       out(QStringLiteral("s_2.jpeg")),
                                       out(QStringLiteral("s_3.tif"))};
    ASSERT_TRUE(writeJpeg(pictures[0], 600, 900, {1, 300, 300}));
    ASSERT_TRUE(writeJpeg(pictures[1], 380, 190, {0, 0, 0}));
    ASSERT_TRUE(writeTiff(pictures[2], 400, 200, 3, {1, 200, 200}));
    const QString work = out(QStringLiteral("ofd_s_1"));
    // The size of the first picture, 600 x 900 pixels at 300 dpi. It must reach the document's
    // PhysicalBox but not the pages of the other two pictures.
    ASSERT_TRUE(exportPictures(pictures, work, {50.8, 76.2}));
    Unpacked package(work + QStringLiteral(".ofd"));
    ASSERT_TRUE(package.ok());

    const QStringList parts = {"OFD.xml",
                               "Doc_0/Document.xml",
                               "Doc_0/DocumentRes.xml",
                               "Doc_0/PublicRes.xml",
                               "Doc_0/Pages/Page_0/Content.xml",
                               "Doc_0/Pages/Page_1/Content.xml",
                               "Doc_0/Pages/Page_2/Content.xml"};
    // xmllint with --noout prints nothing but errors, so this checks only that each part is
    // well-formed XML.
    for (const QString& part : parts) {
        const ToolResult lint =
            runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), package.path(part)});
        EXPECT_EQ(lint.exitCode, 0) << part.toStdString() << lint.output.toStdString();
    }
    // Page folders count from 0, so three pictures end at Page_2. A Page_3 would mean that the
    // pages inside the TIFF had been counted.
    EXPECT_FALSE(QFileInfo::exists(package.path(QStringLiteral("Doc_0/Pages/Page_3"))));
    const QString doc = QStringLiteral("Doc_0/Document.xml");
    const QString res = QStringLiteral("Doc_0/DocumentRes.xml");
    EXPECT_EQ(package.xpath(doc, "string(//*[local-name()='MaxUnitID'])"), "12");
    EXPECT_EQ(package.xpath(doc, "string(//*[local-name()='PhysicalBox'])"),
              "0 0 50.800000 76.200000");
    const char* extensions[] = {"jpg", "jpeg", "tif"};
    // Each page's own size: 300 dpi, 3.8 pixels a millimetre, 200 dpi.
    const char* sizes[] = {"50.800000 76.200000", "100.000000 50.000000", "50.800000 25.400000"};
    // `i` counts from 0 as the page folders do, `n` from 1 as XPath positions and image files do.
    // For the last picture, i = 2, the expected identifiers are page 9, layer 10, object 11 and
    // resource 12, which is also the MaxUnitID.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString n = QString::number(i + 1);
        EXPECT_EQ(
            package.xpath(doc, QStringLiteral("string(//*[local-name()='Page'][%1]/@ID)").arg(n)),
            QString::number(4 * i + 1));
        EXPECT_EQ(package.xpath(
                      doc, QStringLiteral("string(//*[local-name()='Page'][%1]/@BaseLoc)").arg(n)),
                  QStringLiteral("Pages/Page_%1/Content.xml").arg(i));
        EXPECT_EQ(package.xpath(
                      res, QStringLiteral("string(//*[local-name()='MultiMedia'][%1]/@ID)").arg(n)),
                  QString::number(4 * (i + 1)));
        // The extension is taken over as it is in the source name, so "jpeg" must not turn into
        // "jpg".
        const QString media = package.xpath(
            res, QStringLiteral("string(//*[local-name()='MultiMedia'][%1]/*[local-name()="
                                "'MediaFile'])")
                     .arg(n));
        EXPECT_EQ(media, QStringLiteral("Image_%1.%2").arg(n, QLatin1String(extensions[i])));
        EXPECT_EQ(package.read(QStringLiteral("Doc_0/Res/") + media), readFile(pictures[i]));

        const QString content = QStringLiteral("Doc_0/Pages/Page_%1/Content.xml").arg(i);
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='Layer']/@ID)"),
                  QString::number(4 * i + 2));
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='ImageObject']/@ID)"),
                  QString::number(4 * i + 3));
        // This is the link from the page to its picture: it must equal the MultiMedia ID checked
        // above, or a reader would show the wrong image or none.
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='ImageObject']/@ResourceID)"),
                  QString::number(4 * i + 4));
        const QString size = QLatin1String(sizes[i]);
        const QString w = size.section(' ', 0, 0);
        const QString h = size.section(' ', 1, 1);
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='ImageObject']/@CTM)"),
                  QStringLiteral("%1 0 0 %2 0 0").arg(w, h));
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='ImageObject']/@Boundary)"),
                  QStringLiteral("0 0 %1 %2").arg(w, h));
        EXPECT_EQ(package.xpath(content, "string(//*[local-name()='Area']/*)"),
                  QStringLiteral("0 0 %1 %2").arg(w, h));
    }
}

// No pictures is a valid export, not an error: the package is still written, with the given area
// in Document.xml and with empty page and resource lists.
TEST_F(OfdTest, EmptyListGivesADocumentWithoutPages) {
    const QString work = out(QStringLiteral("ofd_empty"));
    ASSERT_TRUE(exportPictures({}, work, {326, 461}));
    Unpacked package(work + QStringLiteral(".ofd"));
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Document.xml")),
              kozu::scanner::ofd::documentXml({326, 461}, 0));
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/DocumentRes.xml")),
              kozu::scanner::ofd::documentResXml({}));
}

TEST_F(OfdTest, ExportingAgainReplacesThePackageAndTwoExportsDifferInTheirIdentifier) {
    const QString picture = out(QStringLiteral("a.jpg"));
    ASSERT_TRUE(writeJpeg(picture, 100, 80, {1, 100, 100}));
    const QString work = out(QStringLiteral("ofd_a"));
    QByteArray ids[2];
    for (QByteArray& id : ids) {
        // No identifier is injected here, so the generator makes its own. The clock stays fixed,
        // which means that a difference between the two exports cannot come from the creation
        // date.
        ofdGenerator generator;
        generator.setClock([] { return kClock; });
        ASSERT_TRUE(generator.generateOFD({picture}, 1, work.toUtf8().constData(), 25.4, 20.32));
        Unpacked package(work + QStringLiteral(".ofd"));
        id = package.xpath(QStringLiteral("OFD.xml"), "string(//*[local-name()='DocID'])")
                 .toLatin1();
        EXPECT_EQ(id.size(), 32);
    }
    EXPECT_NE(ids[0], ids[1]);
    // After two exports there is still just one package, and neither run has left a work folder or
    // temporary file beside it.
    EXPECT_EQ(folderEntries(m_out), (QStringList{"a.jpg", "ofd_a.ofd"}));
}

TEST_F(OfdTest, LongFoldersAndChineseNamesWork) {
    // An output folder far beyond 255 bytes, Chinese folder and file names,
    // and an extension of more than nine characters.
    QString folder = m_out;
    // Each level adds 85 bytes in UTF-8: 21 for seven Chinese characters, 4 for the slash, the
    // digit and the underscores, and 60 for the x's. Four levels make 340, while each single name
    // stays below the usual limit of 255 bytes.
    for (int n = 0; n < 4; ++n) {
        folder += QStringLiteral("/扫描输出文件夹_%1_").arg(n) + QString(60, QLatin1Char('x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_GT(folder.toUtf8().size(), 300);
    const QString first = folder + QStringLiteral("/扫描结果_1.jpg");
    // The file is a JPEG in spite of its extension, so the export can succeed only if the kind of
    // picture is not judged by the name.
    const QString second = folder + QStringLiteral("/扫描结果_2.longextension");
    ASSERT_TRUE(writeJpeg(first, 64, 48, {1, 96, 96}));
    ASSERT_TRUE(writeJpeg(second, 64, 48, {1, 96, 96}));
    const QString work = kozu::scanner::ofd::workFolderFor(folder, first);
    EXPECT_EQ(QFileInfo(work).fileName(), QStringLiteral("ofd_扫描结果_1"));
    ASSERT_TRUE(exportPictures({first, second}, work, {16.933333, 12.7}));
    Unpacked package(work + QStringLiteral(".ofd"));
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Res/Image_1.jpg")), readFile(first));
    EXPECT_EQ(package.read(QStringLiteral("Doc_0/Res/Image_2.longextension")), readFile(second));
}

TEST(OfdNames, PicturesNamedAlikeUpToTheirFirstDotGetPackagesOfTheirOwn) {
    using kozu::scanner::ofd::workFolderFor;
    // The folder comes from the first argument, not from where the picture lies; the name is
    // "ofd_" plus the file name without its extension.
    EXPECT_EQ(workFolderFor("/out", "/scan/a.jpg"), "/out/ofd_a");
    EXPECT_NE(workFolderFor("/out", "/out/scan.1.jpg"), workFolderFor("/out", "/out/scan.2.jpg"));
    // Only the last extension is cut. Cut at the first dot, scan.1.jpg and scan.2.jpg would both
    // become ofd_scan, and the second export would replace the package of the first.
    EXPECT_EQ(workFolderFor("/out", "/out/scan.1.jpg"), "/out/ofd_scan.1");
}

// ------------------------------------------------------------------ failures

TEST_F(OfdTest, UsersFolderOfTheWorkFolderNameIsNeverTouchedNorFollowed) {
    const QString picture = out(QStringLiteral("a.jpg"));
    ASSERT_TRUE(writeJpeg(picture, 100, 80, {0, 0, 0}));
    // The user's own folder "ofd_a" with a file and a link to a folder
    // outside that holds a file of its own.
    const QString users = out(QStringLiteral("ofd_a"));
    // Lies beside the output folder, not in it, so it can be reached from the export only by
    // following the link.
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(users));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile keep(users + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    QFile outside(elsewhere + QStringLiteral("/precious.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("precious");
    outside.close();
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(),
                      QFile::encodeName(users + QStringLiteral("/link")).constData()),
              0);

    // The user's folder is passed as the work folder itself. An export that built its parts there
    // or cleared the path would change keep.txt or leave extra entries, and one that deleted
    // through the link would lose precious.txt.
    ASSERT_TRUE(exportPictures({picture}, users, {26, 21}));
    EXPECT_EQ(readFile(users + QStringLiteral("/keep.txt")), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(users + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/precious.txt")), QByteArray("precious"));
    EXPECT_EQ(folderEntries(users), (QStringList{"keep.txt", "link"}));
    EXPECT_TRUE(QFileInfo(users + QStringLiteral(".ofd")).isFile());
}

TEST_F(OfdTest, AnyFailureLeavesNoPackageAndKeepsAnEarlierOne) {
    // A kind steers the preparation, the expected failedItem and the expected folder contents, so
    // a new one needs an entry in both switches below and perhaps in the final list.
    enum Kind {
        MissingPicture,
        GarbagePicture,
        PartNotWritten,
        PackageIsAFolder,
        ReadOnlyOutput,
        NoTemporaryFolder
    };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"missing picture", MissingPicture},
                          {"picture that does not read", GarbagePicture},
                          {"resource that cannot be written whole", PartNotWritten},
                          {"folder at the package path", PackageIsAFolder},
                          {"read-only output folder", ReadOnlyOutput},
                          {"temporary folder unusable", NoTemporaryFolder}};
    const bool root = geteuid() == 0;
    // A temporary folder of this test's own, to see that no tree is left.
    QTemporaryDir privateTmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Temporary folders are created where TMPDIR points, so from here on those of this test and of
    // the exports lie in `privateTmp`.
    qputenv("TMPDIR", QFile::encodeName(privateTmp.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && c.kind == ReadOnlyOutput) {
            continue;  // root writes into read-only folders
        }
        // Made inside the loop, so that it is deleted with each pass. It lies in `privateTmp`
        // itself and would otherwise count as a leftover at the end.
        QTemporaryDir dir;
        const QString outFolder = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(outFolder));
        const QString good = outFolder + QStringLiteral("/a.jpg");
        ASSERT_TRUE(writeJpeg(good, 100, 80, {1, 100, 100}));
        QString second = outFolder + QStringLiteral("/b.jpg");
        const QString work = outFolder + QStringLiteral("/ofd_a");
        const QString package = work + QStringLiteral(".ofd");
        // An earlier package of the same name.
        QFile earlier(package);
        // The content need not be a real package, since only its bytes are compared later. For
        // PackageIsAFolder the path has to stay free, because a folder is made there.
        if (c.kind != PackageIsAFolder) {
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier package");
            earlier.close();
        }
        switch (c.kind) {
            // Nothing to prepare: `second` names a file that was never written.
            case MissingPicture:
                break;
            case GarbagePicture: {
                QFile bad(second);
                ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
                // The first two bytes are the ones a JPEG starts with, but no valid segment
                // follows, so a check of the signature alone would accept this file.
                bad.write("\xFF\xD8 broken");
                break;
            }
            case PartNotWritten:
                // Larger than the file size limit set for the export below.
                second = outFolder + QStringLiteral("/b.tif");
                ASSERT_TRUE(writeTiff(second, 300, 300, 1, {1, 300, 300}));
                break;
            case PackageIsAFolder:
                // This case and the next two fail for reasons outside the pictures, so the valid
                // picture is simply used twice.
                second = good;
                ASSERT_TRUE(QDir().mkpath(package));
                break;
            case ReadOnlyOutput:
                second = good;
                // Without the write bit no entry can be created, renamed or removed in the folder,
                // but the pictures in it can still be read.
                ASSERT_EQ(chmod(QFile::encodeName(outFolder).constData(), 0555), 0);
                break;
            case NoTemporaryFolder:
                second = good;
                // This folder is never created. TMPDIR is changed only now, because `dir` above
                // still needed a usable temporary folder.
                qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("gone"))));
                break;
        }
        QString failure;
        rlimit oldLimit{};
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        if (c.kind == PartNotWritten) {
            // Writes beyond the limit fail with EFBIG instead of a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = oldLimit;
            // Only the soft limit is lowered. The hard limit keeps its value, so the old soft
            // limit can be set again without privileges.
            small.rlim_cur = kFileSizeLimitBytes;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QString failedItem;
        EXPECT_FALSE(exportPictures({good, second}, work, {26, 21}, &failure, &failedItem));
        // Set back right after the export, before any check, because the limit holds for every
        // file the process writes. For the other kinds this sets the value that is already in
        // force.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        EXPECT_FALSE(failure.isEmpty());
        // The path shown to the user: what failed.
        switch (c.kind) {
            case MissingPicture:
            case GarbagePicture:
            case PartNotWritten:
                EXPECT_EQ(failedItem, second);
                break;
            // The pictures are fine in these two cases, so the path reported is that of the
            // package that could not be put in place.
            case PackageIsAFolder:
            case ReadOnlyOutput:
                EXPECT_EQ(failedItem, package);
                break;
            case NoTemporaryFolder:
                EXPECT_EQ(failedItem, dir.filePath(QStringLiteral("gone")));
                break;
        }
        // The next pass creates its own `dir` and needs a working temporary folder again.
        qputenv("TMPDIR", QFile::encodeName(privateTmp.path()));
        // The output folder must be writable again, or the destructor of `dir` could not delete
        // the files in it.
        chmod(QFile::encodeName(outFolder).constData(), 0755);

        if (c.kind == PackageIsAFolder) {
            EXPECT_TRUE(QFileInfo(package).isDir());
        } else {
            EXPECT_EQ(readFile(package), QByteArray("earlier package"));
        }
        // Nothing else is left in the output folder.
        QStringList expected = {"a.jpg", "ofd_a.ofd"};
        // Index 1 keeps the list in the name order of folderEntries: a.jpg, the second picture,
        // ofd_a.ofd. Kinds that add no second file keep the two entries, and for PackageIsAFolder
        // the entry ofd_a.ofd is the folder.
        if (c.kind == GarbagePicture) {
            expected.insert(1, "b.jpg");
        } else if (c.kind == PartNotWritten) {
            expected.insert(1, "b.tif");
        }
        EXPECT_EQ(folderEntries(outFolder), expected);
    }
    // No tree of any export is left in the temporary folder.
    EXPECT_EQ(folderEntries(privateTmp.path()), QStringList());
    // qgetenv returns an empty array for a variable that was not set, so in that case TMPDIR is
    // removed again rather than set to an empty value.
    if (oldTmp.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmp);
    }
}

}  // namespace
