// The scan self-test's analysis on pages the tests draw: even pages, streaks,
// spots, a fault near the region's corner, uneven pages and input it cannot
// work on. Each test runs in a working folder of its own with a folder bin
// next to it, where the diagnostic pictures go.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test/scanTest.h"

namespace fs = std::filesystem;
using kozu::scanner::selftest::colourNameOf;
using kozu::scanner::selftest::diagnosticPicturePath;

namespace {

// Pages are 600 × 900 pixels; the default region is then 450 × 600 from
// (75, 150).
const cv::Size kPageSize(600, 900);
// Marks are reported in page coordinates, so tests add this corner to turn an offset within the
// region into the expected position.
const cv::Point kRegionCorner(75, 150);
// The expected log lines spell this value out, as in "meanGray:200" and "blockMax:200", so a
// change here needs those literals changed too.
constexpr int kPaper = 200;
// The limit on the spread between block means. The even page has a spread of 0 and passes; the
// gradient page reaches 40 or more and fails.
const std::string kConfig = R"({"blockMean":40})";
// An empty rectangle makes the analysis choose its own region, yet the log prints the rectangle as
// passed, all zeros.
const cv::Rect kDefaultRegion(0, 0, 0, 0);

// Three equal channels give a neutral grey, and without noise all blocks have the same mean.
cv::Mat page(int grey = kPaper) {
    return cv::Mat(kPageSize, CV_8UC3, cv::Scalar(grey, grey, grey));
}

// A small dark spot centred on `at`.
void spot(cv::Mat& picture, cv::Point at) {
    // Radius 3 gives a disc about 7 pixels across, which is why tests accept a mark up to 5 pixels
    // from the centre.
    cv::circle(picture, at, 3, cv::Scalar(30, 30, 30), cv::FILLED);
}

// What one call of the analysis leaves behind: its return value (0 for a pass, -1 for a failure),
// its standard output split into lines, and the marks in page coordinates.
struct Analysis {
    int result = 0;
    std::vector<std::string> lines;
    std::vector<cv::Point> spots;
};

// A final newline adds no empty last element, so back() is the last line printed. Empty text gives
// an empty list, which the missing picture test relies on.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// OpenCV writes no two-channel picture; PAM holds one (grey and alpha).
bool writeGreyAlphaPam(const std::string& path, const cv::Mat& picture) {
    // Binary mode keeps the pixel bytes from being altered by newline translation.
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << picture.cols << "\nHEIGHT " << picture.rows
        << "\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n";
    // Rows are written one at a time because a matrix may hold padding between them, which PAM
    // does not allow. A 600 pixel row of two 8-bit channels is 1200 bytes.
    for (int r = 0; r < picture.rows; ++r) {
        out.write(reinterpret_cast<const char*>(picture.ptr(r)),
                  static_cast<std::streamsize>(picture.cols * picture.elemSize()));
    }
    // A failed open sets the stream's error state and later writes do not clear it, so the check
    // can wait until here.
    return static_cast<bool>(out);
}

// Compares each axis on its own, so the accepted area is a square with its edge included: (255,
// 405) is within 5 of (250, 400), (256, 400) is not.
bool near(cv::Point a, cv::Point b, int distance) {
    return std::abs(a.x - b.x) <= distance && std::abs(a.y - b.y) <= distance;
}

}  // namespace

// Gives each test a fresh folder tree and makes its work folder the current directory. That
// directory belongs to the whole process, so these tests cannot run side by side on threads of one
// process.
class ScanTestAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kozu-scantest-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer; afterwards pattern
        // holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "work");
        fs::create_directories(root / "bin");
        previous = fs::current_path();
        fs::current_path(root / "work");
    }
    void TearDown() override {
        // Leave the folder before deleting it; otherwise the process would be left in a directory
        // that no longer exists, and the next SetUp could not read its current path.
        fs::current_path(previous);
        fs::remove_all(root);
    }

    // The extension in the name picks the encoder: PNG keeps the pixels exactly, JPEG may shift
    // them slightly. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string save(const cv::Mat& picture, const std::string& name = "page.png") {
        const std::string path = (root / name).string();
        EXPECT_TRUE(cv::imwrite(path, picture)) << path;
        return path;
    }
    // The path is the same for all runs within a test, so a test that runs twice has to deal with
    // the picture of the first run itself.
    std::string out() const { return (root / "scanTestOut.jpg").string(); }
    static bool diagnostic(const std::string& name) {
        return fs::exists(diagnosticPicturePath(name));
    }

    // Runs the analysis once and gathers all it produces. The parameters are ordered by how often
    // tests change them, so most calls stop after the path or the configuration.
    Analysis run(const std::string& path, const std::string& config = kConfig,
                 const cv::Rect& region = kDefaultRegion,
                 const std::vector<std::vector<cv::Point>>& masks = {}, int upper = 30,
                 int lower = -30) {
        Analysis r;
        // GoogleTest allows one capture of standard output at a time, so each start must be paired
        // with a GetCapturedStdout before the next run.
        testing::internal::CaptureStdout();
        r.result =
            scanTest().image_scan_test(path, upper, lower, out(), region, masks, r.spots, config);
        r.lines = linesOf(testing::internal::GetCapturedStdout());
        return r;
    }

    fs::path root;
    fs::path previous;
};

// The lines before the block values on a grey page with the default region.
std::vector<std::string> greyPageHead(int masks = 0) {
    // The second line shows the region as passed in, not the 450 × 600 area that is really used.
    std::vector<std::string> lines = {"mask.size():" + std::to_string(masks),
                                      "roi:[0 x 0 from (0, 0)]"};
#if KOZU_WINDOWS_BUILD
    lines.push_back("colorName:grey");
#endif
    return lines;
}

TEST_F(ScanTestAnalysis, EvenPagePassesWithAllItsPicturesAndLines) {
    for (const std::string name : {"page.png", "page.jpg"}) {
        SCOPED_TRACE(name);
        const Analysis r = run(save(page(), name));
        EXPECT_EQ(r.result, 0);
        std::vector<std::string> expected = greyPageHead();
        // Both block extremes are 200, so the difference is 0, below the limit of 40, and the
        // analysis goes on to print the grey values.
        for (const char* line : {"blockMean:40", "blockMax:200,blockMin:200,blockDiff:0",
                                 "meanGray:200", "grayMin:200", "grayMax:200"}) {
            expected.push_back(line);
        }
        // Compares the whole output, so an extra, missing or reordered line fails as well.
        EXPECT_EQ(r.lines, expected);
        EXPECT_TRUE(r.spots.empty());
        for (const char* picture : {"canvas.jpg", "gray.jpg", "blur.jpg", "color.jpg"}) {
            EXPECT_TRUE(diagnostic(picture)) << picture;
        }
        // The output carries no mark.
        const cv::Mat marked = cv::imread(out(), cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(marked.empty());
        double low = 0;
        double high = 0;
        cv::minMaxLoc(marked, &low, &high);
        // JPEG may shift the grey a little, hence the tolerance of 3. A black or white ring would
        // fall far outside 197 to 203.
        EXPECT_GE(low, kPaper - 3);
        EXPECT_LE(high, kPaper + 3);
        // Without this the second round could pass on the picture written by the first.
        fs::remove(out());
    }
}

TEST_F(ScanTestAnalysis, BlockMeanOfZeroOrLessFailsEveryPage) {
    for (const char* config : {R"({"blockMean":0})", R"({"blockMean":-5})"}) {
        SCOPED_TRACE(config);
        const Analysis r = run(save(page()), config);
        // The difference must be strictly less than the limit. An even page has a difference of 0,
        // and neither 0 < 0 nor 0 < -5 holds. The block values are then the last line, as the
        // later steps are not reached.
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.lines.back(), "blockMax:200,blockMin:200,blockDiff:0");
        EXPECT_FALSE(fs::exists(out()));
    }
}

// A vertical streak: its first pixel in row order is marked, then the streak
// again every 66 rows, where it is farther than 65 px from the last mark.
TEST_F(ScanTestAnalysis, VerticalStreakIsMarkedEvery66Rows) {
    cv::Mat picture = page();
    cv::rectangle(picture, cv::Rect(300, 0, 4, kPageSize.height), cv::Scalar(90, 90, 90),
                  cv::FILLED);
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    // The region is 600 rows high, so marks fall on its rows 0, 66, ..., 594, which makes ten. The
    // last is at page row 150 + 594 = 744, above the region's end at 750.
    ASSERT_EQ(r.spots.size(), 10u);
    for (size_t k = 0; k < r.spots.size(); ++k) {
        EXPECT_EQ(r.spots[k].x, r.spots[0].x);
        EXPECT_EQ(r.spots[k].y, kRegionCorner.y + 66 * static_cast<int>(k));
    }
    // The streak covers columns 300 to 303; the wider range leaves room for the blur, which
    // spreads its edges.
    EXPECT_GE(r.spots[0].x, 298);
    EXPECT_LE(r.spots[0].x, 305);
    EXPECT_TRUE(fs::exists(out()));
}

// A horizontal streak: only the last mark is remembered, so every faulty row
// starts again at the region's left edge and is marked every 66 columns.
TEST_F(ScanTestAnalysis, HorizontalStreakIsMarkedOnEveryFaultyRow) {
    cv::Mat picture = page();
    cv::rectangle(picture, cv::Rect(0, 400, kPageSize.width, 4), cv::Scalar(90, 90, 90),
                  cv::FILLED);
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    constexpr size_t kMarksPerRow = 7;  // columns 0, 66, ..., 396 of 450
    // How many rows count as faulty depends on the blur, so the test asks only for two or more
    // complete rows.
    ASSERT_GE(r.spots.size(), 2 * kMarksPerRow);
    ASSERT_EQ(r.spots.size() % kMarksPerRow, 0u);
    for (size_t k = 0; k < r.spots.size(); ++k) {
        // For k = 9 the column index is 9 % 7 = 2, giving x = 75 + 132 = 207. The next line
        // compares its y with mark 7, the first of the same row.
        EXPECT_EQ(r.spots[k].x, kRegionCorner.x + 66 * static_cast<int>(k % kMarksPerRow));
        EXPECT_EQ(r.spots[k].y, r.spots[k - k % kMarksPerRow].y);
        EXPECT_GE(r.spots[k].y, 396);
        EXPECT_LE(r.spots[k].y, 407);
    }
}

TEST_F(ScanTestAnalysis, SpotsAreMarkedOnceEachOnTheOutputPicture) {
    cv::Mat picture = page();
    const std::vector<cv::Point> centres = {{250, 400}, {420, 620}};
    for (const cv::Point& at : centres) {
        spot(picture, at);
    }
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    // Marks come in row order and the centres are listed from top to bottom, so the two lists can
    // be compared by index.
    ASSERT_EQ(r.spots.size(), centres.size());
    for (size_t i = 0; i < centres.size(); ++i) {
        EXPECT_TRUE(near(r.spots[i], centres[i], 5)) << r.spots[i];
    }
    // A white ring of radius 20 inside a black one of radius 30.
    const cv::Mat marked = cv::imread(out(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(marked.empty());
    for (const cv::Point& at : r.spots) {
        // The limits 235 and 40 stand in for pure white and black because the output is a JPEG.
        EXPECT_GT(marked.at<uchar>(at + cv::Point(20, 0)), 235);
        EXPECT_LT(marked.at<uchar>(at + cv::Point(30, 0)), 40);
        EXPECT_LT(marked.at<uchar>(at - cv::Point(0, 30)), 40);
    }
    EXPECT_TRUE(diagnostic("color.jpg"));
    // The grey range of the blurred region shows the spots.
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines.back(), "grayMax:200");
    const std::string& grayMin = r.lines[r.lines.size() - 2];
    // Makes sure the line starts with the label before its 8 characters are cut off and the rest
    // is read as a number.
    ASSERT_EQ(grayMin.rfind("grayMin:", 0), 0u);
    EXPECT_LT(std::stoi(grayMin.substr(8)), 170);
}

// Every fault lies within 65 px of the region's top-left corner: the first
// one is still marked.
TEST_F(ScanTestAnalysis, FaultNearTheRegionsCornerIsMarked) {
    cv::Mat picture = page();
    // This is page point (85, 160). It would be skipped if the search began with the corner as its
    // last mark.
    const cv::Point centre = kRegionCorner + cv::Point(10, 10);
    spot(picture, centre);
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    ASSERT_EQ(r.spots.size(), 1u);
    EXPECT_TRUE(near(r.spots[0], centre, 5)) << r.spots[0];
    const cv::Mat marked = cv::imread(out(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(marked.empty());
    EXPECT_LT(marked.at<uchar>(r.spots[0] + cv::Point(30, 0)), 40);
}

TEST_F(ScanTestAnalysis, FaultInsideAnExclusionPolygonIsIgnored) {
    cv::Mat picture = page();
    spot(picture, {250, 400});
    // A square around the spot at (250, 400), in page coordinates, with a margin of 20 pixels on
    // each side.
    const std::vector<std::vector<cv::Point>> masks = {
        {{230, 380}, {270, 380}, {270, 420}, {230, 420}}};
    const Analysis r = run(save(picture), kConfig, kDefaultRegion, masks);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.spots.empty());
    EXPECT_EQ(r.lines.front(), "mask.size():1");
    const cv::Mat canvas = cv::imread(diagnosticPicturePath("canvas.jpg"), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(canvas.size(), kPageSize);
    // The canvas shows the polygon white on black. at() takes the row first, so (400, 250) is the
    // point x = 250, y = 400.
    EXPECT_GT(canvas.at<uchar>(400, 250), 200);
    EXPECT_LT(canvas.at<uchar>(100, 100), 50);
}

TEST_F(ScanTestAnalysis, GivenRegionIsUsedAndShownAsPassed) {
    cv::Mat picture = page();
    spot(picture, {500, 800});  // outside the region below
    // The region covers columns 100 to 339 and rows 100 to 499, so the spot at (500, 800) must
    // have no effect.
    const Analysis r = run(save(picture), kConfig, cv::Rect(100, 100, 240, 400));
    EXPECT_EQ(r.result, 0);
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1], "roi:[240 x 400 from (100, 100)]");
    const cv::Mat gray = cv::imread(diagnosticPicturePath("gray.jpg"), cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(gray.size(), cv::Size(240, 400));
}

// An uneven page fails before the spot search; a marked picture of an
// earlier run does not stay behind.
TEST_F(ScanTestAnalysis, UnevenPageFailsAndLeavesNoMarkedPicture) {
    cv::Mat picture(kPageSize, CV_8UC3);
    for (int x = 0; x < picture.cols; ++x) {
        // The multiplication comes first, as x / cols alone would be 0 in integers. Grey rises
        // from 120 at the left to 249 at the right; within the default region it runs from 136 to
        // 233.
        const int grey = 120 + 130 * x / picture.cols;
        picture.col(x).setTo(cv::Scalar(grey, grey, grey));
    }
    // The temporary stream closes at the end of the statement, so the stale file is complete on
    // disk before the analysis starts.
    std::ofstream(out()) << "an earlier run's picture";
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[r.lines.size() - 2], "blockMean:40");
    const std::string& blocks = r.lines.back();
    ASSERT_EQ(blocks.rfind("blockMax:", 0), 0u) << blocks;
    // The label "blockDiff:" is 10 characters long, so the number starts right after it.
    EXPECT_GE(std::stoi(blocks.substr(blocks.find("blockDiff:") + 10)), 40);
    EXPECT_TRUE(diagnostic("canvas.jpg"));
    for (const char* name : {"gray.jpg", "blur.jpg", "color.jpg"}) {
        EXPECT_FALSE(diagnostic(name)) << name;
    }
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(ScanTestAnalysis, PageThatIsAlsoTheOutputPathIsKept) {
    cv::Mat picture(kPageSize, CV_8UC3, cv::Scalar(0, 0, 0));
    // White on the left half and black on the right makes the block check fail, the path on which
    // an old output picture is removed. Here that file is the input itself and has to survive.
    picture(cv::Rect(0, 0, 300, 900)).setTo(cv::Scalar(255, 255, 255));
    ASSERT_TRUE(cv::imwrite(out(), picture));
    testing::internal::CaptureStdout();
    std::vector<cv::Point> spots;
    EXPECT_EQ(scanTest().image_scan_test(out(), 30, -30, out(), kDefaultRegion, {}, spots, kConfig),
              -1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(out()));
}

TEST_F(ScanTestAnalysis, MissingPictureFailsWithoutFilesOrLines) {
    const Analysis r = run((root / "nothing.jpg").string());
    EXPECT_EQ(r.result, -1);
    // A picture that cannot be read fails silently, unlike unusable input, which prints a "scan
    // test error:" line.
    EXPECT_TRUE(r.lines.empty());
    EXPECT_FALSE(diagnostic("canvas.jpg"));
}

TEST_F(ScanTestAnalysis, FourChannelPictureIsAnalysed) {
    cv::Mat picture(kPageSize, CV_8UC4, cv::Scalar(kPaper, kPaper, kPaper, 255));
    // The spot's colour gives no fourth component, so its alpha becomes 0 while the paper stays
    // opaque; still exactly one mark is expected.
    spot(picture, {300, 500});
    const Analysis r = run(save(picture));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.spots.size(), 1u);
    EXPECT_FALSE(cv::imread(out()).empty());
}

// Input the analysis cannot work on ends with -1 and a line that says why;
// nothing is marked or left behind.
struct Unusable {
    // Names the case in failure messages, since all cases share one test body.
    const char* name;
    cv::Mat picture;
    const char* file;
    cv::Rect region;
    std::string config;
};

TEST_F(ScanTestAnalysis, UnusableInputEndsWithALineNotAnAbort) {
    cv::Mat twoChannels(kPageSize, CV_8UC2, cv::Scalar(kPaper, 255));
    // Regions fail by a simple sum, such as 500 + 200 = 700 on a page 600 wide. The narrow page,
    // 150 wide, is just twice the default left margin of 75, and the low page, 300 high, twice the
    // top margin of 150. The last blockMean is 2^32 + 40, which would turn into a valid 40 if it
    // were cut to 32 bits.
    const std::vector<Unusable> cases = {
        {"one channel", cv::Mat(kPageSize, CV_8UC1, cv::Scalar(kPaper)), "grey.png", kDefaultRegion,
         kConfig},
        {"two channels", twoChannels, "two.pam", kDefaultRegion, kConfig},
        {"16 bits", cv::Mat(kPageSize, CV_16UC3, cv::Scalar(50000, 50000, 50000)), "deep.png",
         kDefaultRegion, kConfig},
        {"region beyond the right", page(), "page.png", cv::Rect(500, 100, 200, 300), kConfig},
        {"region beyond the foot", page(), "page.png", cv::Rect(100, 700, 200, 300), kConfig},
        {"region left of the picture", page(), "page.png", cv::Rect(-1, 100, 200, 300), kConfig},
        {"negative width", page(), "page.png", cv::Rect(300, 100, -200, 300), kConfig},
        {"region narrower than the grid", page(), "page.png", cv::Rect(100, 100, 23, 300), kConfig},
        {"region lower than the grid", page(), "page.png", cv::Rect(100, 100, 200, 39), kConfig},
        {"default region on a narrow page", cv::Mat(900, 150, CV_8UC3, cv::Scalar::all(kPaper)),
         "narrow.png", kDefaultRegion, kConfig},
        {"default region on a low page", cv::Mat(300, 600, CV_8UC3, cv::Scalar::all(kPaper)),
         "low.png", kDefaultRegion, kConfig},
        {"empty configuration", page(), "page.png", kDefaultRegion, ""},
        {"broken JSON", page(), "page.png", kDefaultRegion, R"({"blockMean":)"},
        {"an array", page(), "page.png", kDefaultRegion, "[40]"},
        {"null", page(), "page.png", kDefaultRegion, "null"},
        {"no blockMean", page(), "page.png", kDefaultRegion, R"({"blockmean":40})"},
        {"blockMean as text", page(), "page.png", kDefaultRegion, R"({"blockMean":"40"})"},
        {"blockMean with a fraction", page(), "page.png", kDefaultRegion, R"({"blockMean":40.5})"},
        {"blockMean beyond int", page(), "page.png", kDefaultRegion, R"({"blockMean":4294967336})"},
    };
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (root / c.file).string();
        if (c.picture.channels() == 2) {
            ASSERT_TRUE(writeGreyAlphaPam(path, c.picture));
            // It reaches the analysis as two channels.
            ASSERT_EQ(cv::imread(path, cv::IMREAD_UNCHANGED).channels(), 2);
        } else {
            path = save(c.picture, c.file);
        }
        // Written anew for each case, so that its absence afterwards shows that this run removed
        // it.
        std::ofstream(out()) << "an earlier run's picture";
        const Analysis r = run(path, c.config, c.region);
        EXPECT_EQ(r.result, -1);
        ASSERT_FALSE(r.lines.empty());
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(r.lines.back().rfind("scan test error:", 0), 0u) << r.lines.back();
        EXPECT_FALSE(fs::exists(out()));
        EXPECT_FALSE(diagnostic("color.jpg"));
    }
}

TEST(ScanTestColourName, LastMatchingBandWins) {
    struct Case {
        double h, s, v;
        const char* name;
    };
    // Hue 60 is green at full colour, but saturation 43 makes it grey and value 46 black, so the
    // later bands override the hue. Hues 10.5 and 155.5 fall in gaps between bands and give an
    // empty name, which also shows that fractions are not rounded into a neighbouring band.
    const Case cases[] = {
        {5, 200, 200, "red"},     {170, 200, 200, "red"},   {180, 200, 200, "red"},
        {18, 200, 200, "orange"}, {30, 200, 200, "yellow"}, {60, 200, 200, "green"},
        {90, 200, 200, "cyan"},   {110, 200, 200, "blue"},  {140, 200, 200, "purple"},
        {60, 43, 100, "grey"},    {60, 100, 46, "black"},   {60, 100, 20, "black"},
        {0, 10, 240, "white"},    {0, 35, 240, ""},         {10.5, 200, 200, ""},
        {155.5, 200, 200, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colourNameOf(c.h, c.s, c.v), c.name) << c.h << " " << c.s << " " << c.v;
    }
}
