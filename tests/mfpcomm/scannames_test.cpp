// Where the received files of a scan land, on every scan road against the
// simulated device: device names that make a stored name too long, device
// names refused on a later file, and files the folder does not take. In
// every case each listed file lies in the caller's folder, and nothing of
// the library's own (no receive folder, no part of a file) stays behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "kozumfpprotocol.h"
#include "kozumfpscanstore.h"
#include "scantestkit.h"

namespace {

using kozutest::entriesIn;
using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using kozutest::ShortScanWaits;
using Result = std::unique_ptr<KozuMfpGetFileResult>;

constexpr int kMaxNameBytes = 255;
constexpr int kPages = 3;

enum class Road { Single, Continuous, TavikSingle, TavikMulti };

const char* nameOf(Road road) {
    switch (road) {
        case Road::Single:
            return "common single";
        case Road::Continuous:
            return "common continuous";
        case Road::TavikSingle:
            return "tavik single-file";
        case Road::TavikMulti:
            break;
    }
    return "tavik multi-file";
}

bool isTavik(Road road) {
    return road == Road::TavikSingle || road == Road::TavikMulti;
}

constexpr Road kRoads[] = {Road::Single, Road::Continuous, Road::TavikSingle, Road::TavikMulti};

// A simulated device of the road's family whose files bear `deviceNames`.
std::unique_ptr<ScanSim> simFor(Road road, const QStringList& deviceNames) {
    ScannerProfile profile = ScannerProfile().pages(kPages).fileNames(deviceNames);
    if (isTavik(road)) {
        profile.tavik({{"multi", road == Road::TavikMulti}, {"partBytes", 3000}});
    }
    const int deviceType = road == Road::TavikSingle ? 2 : road == Road::TavikMulti ? 4 : 0;
    return std::make_unique<ScanSim>(profile, 0, deviceType);
}

struct Scan {
    QVector<QString> files;
    Result result;
};

// A scan of three pages on the road, named by the record's "scan_number".
// The continuous scan goes page by page and is then ended.
Scan scanOn(Road road, ScanSim& t) {
    Scan scan;
    if (road != Road::Continuous) {
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        scan.result.reset(t.session.ScanFile(&param, t.dir(), scan.files));
        return scan;
    }
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
    scan.result.reset(t.session.ScanFileContinueStart(&param, t.dir(), scan.files, ""));
    const QString taskId = t.session.getScanTaskID();
    for (int page = 2;
         page <= kPages && scan.result && scan.result->ErrorCode == KozuMfpErrScanContinue;
         ++page) {
        scan.result.reset(t.session.ScanFileContinue(&param, t.dir(), scan.files, taskId));
    }
    if (scan.result && scan.result->ErrorCode == KozuMfpErrScanContinue) {
        scan.result.reset(
            t.session.ScanFileContinueEnd(&param, t.dir(), scan.files, taskId, "RLU-QJ8"));
    }
    return scan;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paths as gtest shows them.
std::vector<std::string> shown(const QVector<QString>& paths) {
    std::vector<std::string> out;
    for (const QString& path : paths) {
        out.push_back(path.toStdString());
    }
    return out;
}

int bytesOf(const QString& text) {
    return text.toUtf8().size();
}

// `stem` + `tail` in at most 255 bytes, the stem shortened by whole
// characters from its end.
QString fitted(QString stem, const QString& tail) {
    while (bytesOf(stem + tail) > kMaxNameBytes) {
        stem.chop(stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return stem + tail;
}

// The names the files get: the name of the naming rule (the record's base
// before its last '_', then the device name from its only '_'), shortened
// where it does not fit; a name taken by an earlier file of the scan gets
// "(2)", "(3)" ... before its extension.
QStringList storedNames(const QStringList& deviceNames) {
    QStringList names;
    for (const QString& device : deviceNames) {
        const QString wanted = "scan" + device.mid(device.indexOf('_'));
        const QString stem = wanted.left(wanted.lastIndexOf('.'));
        const QString extension = wanted.mid(wanted.lastIndexOf('.'));
        QString name = fitted(stem, extension);
        for (int n = 2; names.contains(name); ++n) {
            name = fitted(stem, QStringLiteral("(%1)").arg(n) + extension);
        }
        names << name;
    }
    return names;
}

// A device name of `bytes` bytes: `head`, '_', `fill` repeated after some
// plain letters, the file's `mark` and ".jpg".
QString deviceName(const QString& head, int bytes, const QString& fill, const QString& mark) {
    const QString tail = mark + ".jpg";
    QString units;
    while (bytesOf(head + "_n" + units + fill + tail) <= bytes) {
        units += fill;
    }
    QString name = head + "_" + units + tail;
    name.insert(head.size() + 1, QString(bytes - bytesOf(name), 'n'));
    return name;
}

// The file's bytes: what the device sent for it (a Tavik device tells; the
// common road's pages are told apart by their own bytes).
void expectTheDevicesFiles(Road road, const ScanSim& t, const QVector<QString>& files) {
    if (isTavik(road)) {
        QVector<QJsonObject> sent;
        for (const QJsonObject& e : t.sim.events()) {
            if (e.value("event").toString() == "file") {
                sent << e;
            }
        }
        ASSERT_GE(sent.size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(QFileInfo(files.at(i)).size(), qint64(sent.at(i).value("size").toDouble()))
                << files.at(i).toStdString();
        }
    }
    QSet<QByteArray> contents;
    for (const QString& path : files) {
        const QByteArray bytes = contentOf(path);
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8")) << path.toStdString();
        contents.insert(bytes);
    }
    EXPECT_EQ(contents.size(), files.size()) << "no file replaced another";
}

// Every listed file lies in the caller's folder under a name that fits, and
// the folder holds the listed files and nothing else.
void expectListedFilesAloneInTheFolder(const ScanSim& t, const QVector<QString>& files) {
    QStringList listed;
    for (const QString& path : files) {
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(t.dir()).absoluteFilePath()) << path.toStdString();
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        EXPECT_LE(bytesOf(info.fileName()), kMaxNameBytes) << path.toStdString();
        listed << info.fileName();
    }
    listed.sort();
    EXPECT_EQ(entriesIn(t.dir()).join(" | ").toStdString(), listed.join(" | ").toStdString());
}

// After a failed scan: a Tavik device hears once that the scan ends, and
// nothing of its stream is left on the link; the session answers the next
// request.
void expectTheScanEndedAtTheDevice(Road road, ScanSim& t) {
    if (isTavik(road)) {
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), 1);
        EXPECT_EQ(t.session.lastMessageType(), 0);
    }
    const std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", false));
    EXPECT_TRUE(state && state->IsSuccess());
}

// A device name of 253 to 255 bytes with a '_' makes a stored name (or its
// "(2)" form) longer than a file system takes. The stored name is shortened
// at the end of its stem, by whole characters; the extension and the suffix
// stay, and every file reaches the caller's folder.
TEST(ScanNames, NamesTooLongToStoreAreShortenedOnEveryRoad) {
    const ShortScanWaits waits;
    enum class On { SecondFile, EveryFileAlike, EveryFileDistinct };
    struct Case {
        const char* what;
        const char* head;  // before the device name's '_'
        int bytes;
        const char* fill;
        On on;
    };
    const Case cases[] = {
        {"253, second file", "A", 253, "n", On::SecondFile},
        {"254, second file", "A", 254, "n", On::SecondFile},
        {"255, second file", "A", 255, "n", On::SecondFile},
        {"253, every file alike", "A", 253, "n", On::EveryFileAlike},
        {"255, every file alike", "A", 255, "n", On::EveryFileAlike},
        {"254, every file distinct", "A", 254, "n", On::EveryFileDistinct},
        {"255, every file distinct", "A", 255, "n", On::EveryFileDistinct},
        // The first name fits; its "(2)" form does not.
        {"255, first name fits, every file alike", "ABCDE", 255, "n", On::EveryFileAlike},
        // Shortened by whole characters: two, three and four bytes (a
        // surrogate pair) of UTF-8 each.
        {"255, two-byte characters, alike", "A", 255, "\u00FC", On::EveryFileAlike},
        {"253, three-byte characters, distinct", "A", 253, "\u20AC", On::EveryFileDistinct},
        {"254, four-byte characters, alike", "A", 254, "\U0001F600", On::EveryFileAlike},
    };
    for (const Road road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(road)) + ", " + c.what);
            QStringList deviceNames;
            for (int page = 1; page <= kPages; ++page) {
                const QString number = QString::number(page);
                const bool long_ = c.on != On::SecondFile || page == 2;
                deviceNames << (!long_ ? "A_000" + number + ".jpg"
                                       : deviceName(QString::fromUtf8(c.head), c.bytes,
                                                    QString::fromUtf8(c.fill),
                                                    c.on == On::EveryFileAlike ? "0" : number));
            }
            ASSERT_EQ(bytesOf(deviceNames.at(1)), c.bytes);
            const auto t = simFor(road, deviceNames);
            ASSERT_TRUE(t->ready) << t->sim.errorString().toStdString();
            const Scan scan = scanOn(road, *t);
            ASSERT_TRUE(scan.result);
            EXPECT_EQ(scan.result->ErrorCode, 0) << scan.result->ToJson().toStdString();

            QVector<QString> expected;
            for (const QString& name : storedNames(deviceNames)) {
                expected << t->path(name);
            }
            EXPECT_EQ(shown(scan.files), shown(expected));
            EXPECT_EQ(scan.result->FileName, scan.files.value(kPages - 1));
            expectListedFilesAloneInTheFolder(*t, scan.files);
            expectTheDevicesFiles(road, *t, scan.files);
        }
    }
}

// A device name that no file can be stored under (a path, "..", hidden
// characters only, longer than a file system takes) on the second file is
// the device's fault (1286) on every road, never told as missing pages; the
// first file, received whole, stays listed.
TEST(ScanNames, ARefusedNameOnALaterFileIsToldAsTheName) {
    const ShortScanWaits waits;
    const QString refusedNames[] = {
        "..",
        "a/b",
        QString::fromUtf8("\u200B\u202E"),
        "A_" + QString(250, 'n') + ".jpg",
    };
    for (const Road road : kRoads) {
        for (const QString& refused : refusedNames) {
            SCOPED_TRACE(std::string(nameOf(road)) + ", " + refused.left(20).toStdString());
            const auto t = simFor(road, {"A_0001.jpg", refused, "A_0003.jpg"});
            ASSERT_TRUE(t->ready) << t->sim.errorString().toStdString();
            const Scan scan = scanOn(road, *t);
            ASSERT_TRUE(scan.result);
            EXPECT_EQ(scan.result->ErrorCode, KozuMfpErrDeviceFileName)
                << scan.result->ToJson().toStdString();
            EXPECT_EQ(scan.result->Description,
                      KozuMfpProtoCol::GetErrDescription(KozuMfpErrDeviceFileName));
            EXPECT_TRUE(scan.result->ErrorDetails.startsWith("the device's file name"))
                << scan.result->ErrorDetails.toStdString();
            EXPECT_EQ(shown(scan.files), shown({t->path("scan_0001.jpg")}));
            expectListedFilesAloneInTheFolder(*t, scan.files);
            expectTheDevicesFiles(road, *t, scan.files);
            EXPECT_FALSE(QFileInfo::exists(t->scanDir.filePath("../b")));
            expectTheScanEndedAtTheDevice(road, *t);
        }
    }
}

// Moves into the caller's folder fail from the second file on while it lives.
class PlaceFailure {
public:
    explicit PlaceFailure(int systemError) { kozu::setPlaceFailureForTesting(systemError, 2); }
    ~PlaceFailure() { kozu::setPlaceFailureForTesting(0); }
    PlaceFailure(const PlaceFailure&) = delete;
    PlaceFailure& operator=(const PlaceFailure&) = delete;
};

// A received file that the caller's folder takes neither under its name nor
// under the device's fails the scan: as the folder's fault, or as the name's
// where the folder refused the name. It is never listed from the library's
// private receive folder, which goes; the files before it stay listed.
TEST(ScanNames, AFileTheFolderDoesNotTakeFailsTheScanAndLeavesNothingPrivate) {
    const ShortScanWaits waits;
    struct Case {
        const char* what;
        int systemError;
        KozuMfpErrCode code;
        const char* details;  // after the folder and a blank
    };
    const Case cases[] = {
        {"the folder fails", EIO, KozuMfpErrOutputFolder, "cannot take the received file"},
        {"the folder refuses the name", ENAMETOOLONG, KozuMfpErrDeviceFileName,
         "does not take the file name the device gave"},
    };
    for (const Road road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(road)) + ", " + c.what);
            const auto t = simFor(road, {"A_0001.jpg", "A_0002.jpg", "A_0003.jpg"});
            ASSERT_TRUE(t->ready) << t->sim.errorString().toStdString();
            Scan scan;
            {
                const PlaceFailure failure(c.systemError);
                scan = scanOn(road, *t);
            }
            ASSERT_TRUE(scan.result);
            EXPECT_EQ(scan.result->ErrorCode, c.code) << scan.result->ToJson().toStdString();
            EXPECT_EQ(scan.result->Description, KozuMfpProtoCol::GetErrDescription(c.code));
            EXPECT_EQ(scan.result->ErrorDetails, t->dir() + " " + c.details);
            EXPECT_EQ(shown(scan.files), shown({t->path("scan_0001.jpg")}));
            expectListedFilesAloneInTheFolder(*t, scan.files);
            expectTheDevicesFiles(road, *t, scan.files);
            expectTheScanEndedAtTheDevice(road, *t);
        }
    }
}

}  // namespace
