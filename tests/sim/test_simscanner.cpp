// Tests of the simulated device's scanner without sockets: the page files it
// makes (decoded here with OpenCV, independent of how they were written) and
// its task table, driven request by request.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <vector>

#include "simpages.h"
#include "simscanner.h"

namespace {

using kozusim::PageColour;
using kozusim::PageSpec;
using kozusim::ScannerProfile;
using kozusim::ScanTaskTable;

// cv::imdecode takes its input as a vector of unsigned bytes; the conversion keeps each byte's
// bits.
std::vector<uchar> bytesOf(const QByteArray& data) {
    return std::vector<uchar>(data.begin(), data.end());
}

// A file that cannot be opened gives an empty array, so the size and content checks of the callers
// fail.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JPEG streams a PDF's images carry, in file order.
QVector<QByteArray> pdfImages(const QByteArray& pdf) {
    // For each /DCTDecode entry, takes the bytes between the next "stream" line and "endstream".
    // The 7 skips the keyword and its newline. Continuing at the end of the data keeps an image
    // from being found twice. It relies on both markers following each entry with single newlines,
    // as in the files these tests write.
    QVector<QByteArray> images;
    int at = 0;
    while ((at = pdf.indexOf("/DCTDecode", at)) >= 0) {
        const int start = pdf.indexOf("stream\n", at) + 7;
        const int end = pdf.indexOf("\nendstream", start);
        images << pdf.mid(start, end - start);
        at = end;
    }
    return images;
}

TEST(SimPages, SizeResolutionAndColourOfTheScanRecord) {
    struct Case {
        const char* size;
        int dpi;
        const char* colour;
        int width, height;
        PageColour kind;
    };
    // Pixels are the paper size times the resolution, rounded: A4 is 210 mm wide, and 210 / 25.4 *
    // 300 gives 2480. Both "_r" and "r" turn the page on its side, which swaps width and height.
    // Size "auto" stands for A4, and colour "auto" or an empty one gives full colour.
    const Case cases[] = {
        {"a4", 300, "fullcolor", 2480, 3508, PageColour::Full},
        {"a4_r", 100, "grayscale", 1169, 827, PageColour::Gray},
        {"a5r", 150, "monochrome", 1240, 874, PageColour::Mono},
        {"letter", 200, "auto", 1700, 2200, PageColour::Full},
        {"auto", 100, "", 827, 1169, PageColour::Full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        PageSpec spec;
        QString error;
        ASSERT_TRUE(kozusim::pageSpecFor(c.size, c.dpi, c.colour, &spec, &error));
        EXPECT_EQ(spec.widthPx, c.width);
        EXPECT_EQ(spec.heightPx, c.height);
        EXPECT_EQ(spec.colour, c.kind);
    }
    PageSpec spec;
    QString error;
    // Resolutions at both ends are refused: 0 would give a page without pixels, and 2400 is above
    // what is accepted.
    EXPECT_FALSE(kozusim::pageSpecFor("a4", 0, "", &spec, &error));
    EXPECT_FALSE(kozusim::pageSpecFor("a4", 2400, "", &spec, &error));
}

TEST(SimPages, EachFormatDecodesAtThePagesSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<bool> stop{false};
    QString error;
    for (const char* colour : {"fullcolor", "grayscale", "monochrome"}) {
        SCOPED_TRACE(colour);
        PageSpec spec;
        ASSERT_TRUE(kozusim::pageSpecFor("a5", 100, colour, &spec, &error));
        // Monochrome pages decode to one channel just like grey ones, so only full colour expects
        // three.
        const int channels = spec.colour == PageColour::Full ? 3 : 1;

        const QString jpeg = dir.filePath("page.jpg");
        ASSERT_TRUE(kozusim::writeJpeg(jpeg, spec, 7, 75, stop, &error)) << error.toStdString();
        const cv::Mat page = cv::imread(jpeg.toStdString(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.cols, spec.widthPx);
        EXPECT_EQ(page.rows, spec.heightPx);
        EXPECT_EQ(page.channels(), channels);
        // JFIF density: dots per inch.
        const QByteArray head = readAll(jpeg).left(20);
        // Offset 13 follows from the JFIF layout: 2 bytes start marker, 2 segment marker, 2
        // length, 5 identifier and 2 version. The unit byte is 1 for inches, and the horizontal
        // density after it is stored high byte first, so 100 is 00 64.
        EXPECT_EQ(quint8(head[13]), 1);
        EXPECT_EQ((quint8(head[14]) << 8) | quint8(head[15]), 100);

        const QString tiff = dir.filePath("pages.tif");
        ASSERT_TRUE(kozusim::writeTiff(tiff, spec, 1, 3, "", stop, &error)) << error.toStdString();
        std::vector<cv::Mat> pages;
        ASSERT_TRUE(cv::imreadmulti(tiff.toStdString(), pages, cv::IMREAD_UNCHANGED));
        ASSERT_EQ(pages.size(), 3u);
        for (const cv::Mat& p : pages) {
            EXPECT_EQ(p.cols, spec.widthPx);
            EXPECT_EQ(p.rows, spec.heightPx);
        }

        const QString pdf = dir.filePath("pages.pdf");
        ASSERT_TRUE(kozusim::writePdf(pdf, spec, 1, 2, 75, stop, &error)) << error.toStdString();
        const QByteArray bytes = readAll(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        EXPECT_TRUE(bytes.contains("/Count 2"));
        // The box depends on the paper and not on the resolution: 148 mm / 25.4 * 72 = 419.53 and
        // 210 mm gives 595.28.
        EXPECT_TRUE(bytes.contains("/MediaBox [0 0 419.53 595.28]"));  // A5 in points
        const QVector<QByteArray> images = pdfImages(bytes);
        ASSERT_EQ(images.size(), 2);
        for (const QByteArray& image : images) {
            const cv::Mat decoded = cv::imdecode(bytesOf(image), cv::IMREAD_UNCHANGED);
            EXPECT_EQ(decoded.cols, spec.widthPx);
            EXPECT_EQ(decoded.rows, spec.heightPx);
        }
        // The cross-reference table points at each object.
        const int xref = bytes.lastIndexOf("\nxref\n") + 1;
        const QList<QByteArray> lines = bytes.mid(xref).split('\n');
        // Two lines, the keyword and the range, come before the entries. The table has 3 + 4 * 2 =
        // 11 entries for two pages, counting entry 0. The check also guards the index reads in the
        // loop.
        ASSERT_GE(lines.size(), 2 + 3 + 4 * 2);
        // Entry 0 heads the list of free objects and points at nothing, so the loop starts at 1.
        // Each entry begins with a ten-digit offset from the start of the file, and object n must
        // begin exactly there.
        for (int n = 1; n < 3 + 4 * 2; ++n) {
            const qint64 offset = lines.at(2 + n).left(10).toLongLong();
            EXPECT_TRUE(bytes.mid(int(offset)).startsWith(QByteArray::number(n) + " 0 obj"));
        }
    }
}

TEST(SimPages, BlankPageIsPlainPaper) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<bool> stop{false};
    QString error;
    PageSpec spec;
    ASSERT_TRUE(kozusim::pageSpecFor("a5", 100, "fullcolor", &spec, &error));
    spec.blank = true;
    const QString jpeg = dir.filePath("blank.jpg");
    ASSERT_TRUE(kozusim::writeJpeg(jpeg, spec, 1, 75, stop, &error)) << error.toStdString();
    // Read as grey so that there is a single channel, which minMaxLoc needs to report a
    // position-free minimum over the page.
    const cv::Mat page = cv::imread(jpeg.toStdString(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    double low = 0;
    cv::minMaxLoc(page, &low);
    // The darkest pixel decides: any printed mark would pull the minimum down. The margin below
    // 255 leaves room for JPEG's small losses.
    EXPECT_GE(low, 250);

    ScannerProfile profile;
    ASSERT_TRUE(kozusim::parseScannerProfile({{"blankPages", true}}, &profile, &error));
    EXPECT_TRUE(profile.blankPages);
    // The value must be a JSON boolean; the number 1 is refused, and the error names the key.
    EXPECT_FALSE(kozusim::parseScannerProfile({{"blankPages", 1}}, &profile, &error));
    EXPECT_TRUE(error.contains("blankPages"));
}

TEST(SimPages, AStopEndsAWriterEarly) {
    QTemporaryDir dir;
    // The flag is already set when the writer starts, so the outcome does not depend on timing.
    std::atomic<bool> stop{true};
    PageSpec spec;
    QString error;
    ASSERT_TRUE(kozusim::pageSpecFor("a4", 300, "", &spec, &error));
    EXPECT_FALSE(kozusim::writeJpeg(dir.filePath("x.jpg"), spec, 1, 75, stop, &error));
    EXPECT_EQ(error, QString("stopped"));
}

// The task table, request by request.
class ScannerTable : public ::testing::Test {
protected:
    // Sends one request straight into the table and returns the parsed body of its reply. It
    // expects a single frame, so replies made of several frames are tested by calling table.answer
    // directly. filePath receives the path of the file the reply would carry, and stays empty when
    // there is none.
    QJsonObject ask(quint16 type, const QJsonObject& body, QString* filePath = nullptr) {
        const kozusim::ReplyPlan plan =
            table.answer(type, 0, QJsonDocument(body).toJson(QJsonDocument::Compact), 1);
        EXPECT_EQ(plan.frames.size(), 1);
        EXPECT_EQ(plan.frames.last().type, quint16(type + 0x8000));
        if (filePath != nullptr) {
            *filePath = plan.frames.last().filePath;
        }
        return QJsonDocument::fromJson(plan.frames.last().json).object();
    }
    // A small grey A5 page at 100 dpi keeps file making short. The caller reads the task id, the
    // file name or the error code from the returned body.
    QJsonObject startScan(const QString& format, bool continuous = false, int pagesPerFile = 0) {
        return ask(kozusim::kTypeScanStart, {{"FileFormat", format},
                                             {"Resolution", 100},
                                             {"OriginalSize", "a5"},
                                             {"ColorMode", "grayscale"},
                                             {"OriginalSource", "platen"},
                                             {"PagesPerFile", pagesPerFile},
                                             {"NextScanDialog", continuous}});
    }
    // Asking is not free of effect: each query counts as a poll and may move the task to its next
    // state. An extra call, even just to look, shifts every state expected after it.
    QString state(const QString& taskId) {
        return ask(kozusim::kTypeScanQuery, {{"TaskId", taskId}}).value("State").toString();
    }
    QJsonObject task(const QString& taskId) {
        return QJsonObject{{"TaskId", taskId}, {"FileName", ""}};
    }
    // The state once the files being made are ready.
    QString settle(const QString& taskId) {
        // Files are made in the background, so without this wait the query could come before they
        // are ready and the state would depend on timing.
        table.waitForProduction();
        return state(taskId);
    }

    ScanTaskTable table;
};

TEST_F(ScannerTable, SingleScanRunsThroughItsStatesAndHandsOutEveryFile) {
    ScannerProfile profile;
    profile.pages = 3;
    // Together these fix the sequence of answers: one QUEUED, two STARTED, then SCANNED on the
    // fourth query.
    profile.queuedPolls = 1;
    profile.startedPolls = 2;
    table.setProfile(profile);
    for (const char* format : {"jpeg", "tiff", "pdf"}) {
        SCOPED_TRACE(format);
        const QJsonObject started = startScan(format);
        ASSERT_EQ(started.value("ErrorCode").toInt(), 0);
        const QString id = started.value("TaskId").toString();
        const QString base = started.value("FileName").toString();
        EXPECT_FALSE(id.isEmpty());

        EXPECT_EQ(state(id), "QUEUED");
        EXPECT_EQ(state(id), "STARTED");
        EXPECT_EQ(state(id), "STARTED");
        // Asked directly and not through state(), because the page count must come from this same
        // query.
        const QJsonObject scanned = ask(kozusim::kTypeScanQuery, task(id));
        EXPECT_EQ(scanned.value("State").toString(), "SCANNED");
        EXPECT_EQ(scanned.value("PageCount").toInt(), 3);
        // The scan stays at SCANNED until it is ended by request; only then can it reach FINISHED.
        EXPECT_EQ(ask(kozusim::kTypeScanEnd, task(id)).value("ErrorCode").toInt(), 0);
        EXPECT_EQ(settle(id), "FINISHED");

        // JPEG holds one page per file, while TIFF and PDF put all three pages into one.
        const int files = QString(format) == "jpeg" ? 3 : 1;
        for (int i = 1; i <= files; ++i) {
            QString path;
            const QJsonObject file = ask(kozusim::kTypeScanGetFile, {{"FileName", base}}, &path);
            EXPECT_EQ(file.value("ErrorCode").toInt(), 0);
            // The count includes the file being handed out, so three JPEG files report 3, 2 and 1.
            EXPECT_EQ(file.value("FileCount").toInt(), files - i + 1);
            EXPECT_TRUE(file.value("FileName").toString().startsWith(base + "_000"));
            EXPECT_FALSE(path.isEmpty());
            EXPECT_EQ(qint64(file.value("FileSize").toDouble()), QFile(path).size());
        }
        QString path;
        const QJsonObject after = ask(kozusim::kTypeScanGetFile, {{"FileName", base}}, &path);
        // When all files are handed out, the reply is still a success. The empty file name and the
        // missing file mark the end, not an error code.
        EXPECT_EQ(after.value("ErrorCode").toInt(), 0);
        EXPECT_EQ(after.value("FileName").toString(), "");
        EXPECT_TRUE(path.isEmpty());
    }
}

TEST_F(ScannerTable, ContinuousScanWaitsAfterEachPage) {
    const QString id = startScan("jpeg", true).value("TaskId").toString();
    EXPECT_EQ(state(id), "STARTED");
    EXPECT_EQ(state(id), "SCANNED");
    // In single scans the SCANNED state waits for the end request; here it also waits for a
    // continue request, and polling alone never starts the next page.
    EXPECT_EQ(state(id), "SCANNED");  // waits for the user's answer
    EXPECT_EQ(ask(kozusim::kTypeScanContinue, task(id)).value("ErrorCode").toInt(), 0);
    EXPECT_EQ(state(id), "STARTED");
    const QJsonObject second = ask(kozusim::kTypeScanQuery, task(id));
    EXPECT_EQ(second.value("State").toString(), "SCANNED");
    EXPECT_EQ(second.value("PageCount").toInt(), 2);
    // Ends the scan after two pages, which is why two JPEG files are waiting below.
    ask(kozusim::kTypeScanEnd, task(id));
    EXPECT_EQ(settle(id), "FINISHED");
    // A get-file request with some other name gets the newest finished task.
    EXPECT_EQ(ask(kozusim::kTypeScanGetFile, {{"FileName", ""}}).value("FileCount").toInt(), 2);
}

TEST_F(ScannerTable, BusyCancelAndUnknownTasks) {
    const QString id = startScan("jpeg").value("TaskId").toString();
    // One task runs at a time: a second start gets code 3, and the running task goes on unharmed.
    EXPECT_EQ(startScan("pdf").value("ErrorCode").toInt(), 3);
    // An empty task id cancels the running task.
    EXPECT_EQ(ask(kozusim::kTypeScanCancel, task("")).value("ErrorCode").toInt(), 0);
    EXPECT_EQ(state(id), "CANCELED");
    // A task that is already over cannot be cancelled again and gives 13, while an id the table
    // does not know gives 12.
    EXPECT_EQ(ask(kozusim::kTypeScanCancel, task(id)).value("ErrorCode").toInt(), 13);
    EXPECT_EQ(ask(kozusim::kTypeScanQuery, task("nope")).value("ErrorCode").toInt(), 12);
    // The fallback to the newest finished task needs a finished one. The only task here was
    // cancelled, so the answer is code 6.
    EXPECT_EQ(ask(kozusim::kTypeScanGetFile, {{"FileName", "nope"}}).value("ErrorCode").toInt(), 6);
    // With the old task over, a new one starts.
    EXPECT_EQ(startScan("pdf").value("ErrorCode").toInt(), 0);
}

TEST_F(ScannerTable, ProfileEndsTasksAndRefusesStarts) {
    ScannerProfile profile;
    profile.endWith.set = true;
    profile.endWith.state = "ERROR";
    profile.endWith.description = "no original paper";
    // The first query still answers STARTED, and the second one brings the scripted end.
    profile.endWith.atQuery = 2;
    table.setProfile(profile);
    const QString id = startScan("jpeg").value("TaskId").toString();
    EXPECT_EQ(state(id), "STARTED");
    const QJsonObject ended = ask(kozusim::kTypeScanQuery, task(id));
    EXPECT_EQ(ended.value("State").toString(), "ERROR");
    EXPECT_EQ(ended.value("Description").toString(), "no original paper");

    // Starts again from the defaults, so the scripted end above does not mix with the start error
    // tested next.
    profile = ScannerProfile();
    profile.startError.set = true;
    profile.startError.code = 254;
    table.setProfile(profile);
    EXPECT_EQ(startScan("jpeg").value("ErrorCode").toInt(), 254);
    table.setProfile(ScannerProfile());
    // With the default profile back, this 254 comes from the unsupported format and not from a
    // scripted error.
    EXPECT_EQ(startScan("bmp").value("ErrorCode").toInt(), 254);

    QString error;
    EXPECT_FALSE(kozusim::parseScannerProfile({{"pagez", 1}}, &profile, &error));
    EXPECT_TRUE(error.contains("pagez"));
}

// A Tavik stream breaks where the profile says: the reply stops at that
// frame's first byte, and a bad break is refused by name.
TEST_F(ScannerTable, TavikStreamBreaksWhereAsked) {
    ScannerProfile profile;
    QString error;
    ASSERT_TRUE(kozusim::parseScannerProfile(
        {{"pages", 2},
         {"tavik",
          QJsonObject{{"multi", true},
                      {"partBytes", 1000},
                      {"breakAt", QJsonObject{{"file", 1}, {"at", "after"}, {"how", "stall"}}}}}},
        &profile, &error))
        << error.toStdString();
    table.setProfile(profile);
    const QString base = startScan("jpeg").value("FileName").toString();
    // The stream is planned from finished files, so they must be ready before the request.
    table.waitForProduction();
    const kozusim::ReplyPlan plan = table.answer(
        kozusim::kTypeScanGetFile, 0,
        QJsonDocument(QJsonObject{{"FileName", base}}).toJson(QJsonDocument::Compact), 1);
    // The first file's parts and its end frame (the first frame without a
    // file part) go out whole; the second file's first frame does not.
    qint64 before = 0;
    // Adds up the bytes of the first file as they go on the wire: 14 for framing, the JSON and the
    // file part. With 40 bytes of JSON and a part of 1000, a frame counts 1054. A negative
    // fileSize means that there is no file part; it counts as 0 and marks the end frame, where the
    // sum stops.
    for (const kozusim::OutFrame& frame : plan.frames) {
        before += 14 + frame.json.size() + qMax<qint64>(frame.fileSize, 0);
        if (frame.fileSize < 0) {
            break;
        }
    }
    // The cut is a byte offset from the start of the whole reply, so it must equal the sum up to
    // and including the end frame.
    EXPECT_EQ(plan.cutAt, before);
    EXPECT_EQ(plan.cut, kozusim::ReplyPlan::Cut::Stall);
    EXPECT_FALSE(plan.streamOf.isEmpty());

    EXPECT_FALSE(kozusim::parseScannerProfile(
        {{"tavik", QJsonObject{{"breakAt", QJsonObject{{"how", "explode"}}}}}}, &profile, &error));
    // The fault sits two levels deep, and the message still names the innermost key.
    EXPECT_TRUE(error.contains("how")) << error.toStdString();
}

// A Tavik device may send a file part with its scan start reply (which
// still names the task it started), and may leave "FileSize" out of its
// file frames.
TEST_F(ScannerTable, TavikStartFilePartAndUnstatedFileSize) {
    ScannerProfile profile;
    QString error;
    ASSERT_TRUE(kozusim::parseScannerProfile(
        {{"tavik", QJsonObject{{"startFileBytes", 5000}, {"statesFileSize", false}}}}, &profile,
        &error))
        << error.toStdString();
    table.setProfile(profile);
    // Called directly because ask() returns only the JSON body, and the size of the file part is
    // what matters here.
    const kozusim::ReplyPlan started = table.answer(
        kozusim::kTypeScanStart, 0,
        QJsonDocument(
            QJsonObject{{"FileFormat", "jpeg"}, {"Resolution", 100}, {"OriginalSize", "a5"}})
            .toJson(QJsonDocument::Compact),
        1);
    ASSERT_EQ(started.frames.size(), 1);
    EXPECT_EQ(started.frames.last().type, 0x8300);
    EXPECT_EQ(started.frames.last().fileSize, 5000);
    // A size without a path: the bytes of this part do not come from a file on disk.
    EXPECT_TRUE(started.frames.last().filePath.isEmpty());  // pattern bytes
    const QJsonObject body = QJsonDocument::fromJson(started.frames.last().json).object();
    EXPECT_EQ(body.value("ErrorCode").toInt(-1), 0);
    EXPECT_FALSE(body.value("TaskId").toString().isEmpty());

    table.waitForProduction();
    const kozusim::ReplyPlan stream =
        table.answer(kozusim::kTypeScanGetFile, 0,
                     QJsonDocument(QJsonObject{{"FileName", body.value("FileName")}})
                         .toJson(QJsonDocument::Compact),
                     1);
    ASSERT_GE(stream.frames.size(), 3);
    for (const kozusim::OutFrame& frame : stream.frames) {
        const QJsonObject json = QJsonDocument::fromJson(frame.json).object();
        EXPECT_FALSE(json.contains("FileSize")) << frame.json.toStdString();
    }
    // Reports the stream as delivered, under the key that the plan gave for it.
    table.streamDone(stream.streamOf, true);

    EXPECT_FALSE(kozusim::parseScannerProfile({{"tavik", QJsonObject{{"statesFileSize", 1}}}},
                                              &profile, &error));
    EXPECT_TRUE(error.contains("statesFileSize")) << error.toStdString();
}

}  // namespace
