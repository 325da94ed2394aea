// The flavour's folder zipper, read back by unzip, zipinfo and Python's zipfile:
// names and folder entries, links, empty folders, long and Chinese names,
// what is at the target, and entries that cannot be read.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

#if KOZU_WINDOWS_BUILD
#include "zip/ziptool.h"
#else
#include <zip.h>

#include "zip/zipcommon.h"
#endif

namespace {

constexpr int kToolWaitMs = 30000;
// An unprivileged user for the unreadable-entry cases when the tests run as
// root (root reads everything).
constexpr uid_t kNobody = 65534;

// The exit code stays -1 and the output empty when the tool did not start, crashed or ran out of
// time, so a check for 0 or 1 fails in those cases.
struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Debian's own Python where it is (a user's Python wrapper can be slow).
QString pythonProgram() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(debian) ? debian : QStringLiteral("python3");
}

// Error text is merged into the output, so a failed expectation can print what the tool complained
// about. The price is that a warning from the tool would also end up in data read through it.
ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForFinished(kToolWaitMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Entry names as Python's zipfile reads them (it honours the UTF-8 flag),
// after its own check of every entry's data.
QStringList pythonNames(const QString& archive) {
    // The script prints a status line, "OK" or "BAD" with the first damaged entry, and then one
    // name a line. It writes encoded bytes to the raw stream, so Chinese names do not depend on
    // the locale's output encoding.
    const ToolResult r = runTool(
        pythonProgram(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "bad = z.testzip()\n"
                        "sys.stdout.buffer.write(('BAD ' + bad if bad else 'OK').encode())\n"
                        "for n in z.namelist(): sys.stdout.buffer.write(('\\n' + "
                        "n).encode())\n"),
         archive});
    QStringList lines = r.output.split(QLatin1Char('\n'));
    // The order of the tests matters: takeFirst runs last because it removes the status line,
    // which leaves just the names. For an archive without entries the output is "OK" alone and the
    // list ends up empty.
    if (r.exitCode != 0 || lines.isEmpty() || lines.takeFirst() != QLatin1String("OK")) {
        ADD_FAILURE() << "python zipfile: " << r.output.toStdString();
        return {};
    }
    // Sorting frees the tests from the order in which a zipper walks the folder. Expected lists
    // must therefore be written in code-unit order: ".hidden.log" before "empty/", and "old/"
    // before "old/empty/".
    lines.sort();
    return lines;
}

// unzip -t and zipinfo both accept the archive.
void expectToolsAccept(const QString& archive) {
    const ToolResult tested = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(tested.exitCode, 0) << tested.output.toStdString();
    const ToolResult info = runTool(QStringLiteral("zipinfo"), {archive});
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
}

// The bytes pass through a QString and back, so this suits entries that hold UTF-8 text; other
// bytes would come back changed. When the script fails, its error text is returned in place of the
// data.
QByteArray readEntry(const QString& archive, const QString& name) {
    const ToolResult r =
        runTool(pythonProgram(), {QStringLiteral("-c"),
                                  QStringLiteral("import sys, zipfile\n"
                                                 "sys.stdout.buffer.write(zipfile.ZipFile("
                                                 "sys.argv[1]).read(sys.argv[2]))\n"),
                                  archive, name});
    return r.output.toUtf8();
}

// Missing parent folders are created and an existing file is cut to the new data. A failed
// assertion leaves this helper but not the calling test, which runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A missing file and an empty one both give an empty array, so compare with text that is not
// empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files and folders beside the target other than the target itself: a
// private build folder that was left behind would show here.
QStringList leftovers(const QString& folder, const QString& target) {
    // Hidden brings in names that start with a dot, and System brings in dangling links and pipes,
    // which a plain listing leaves out.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                               QDir::NoDotAndDotDot | QDir::System);
    names.removeAll(target);
    return names;
}

using Zipper = std::function<bool(const QString& folder, const QString& archive)>;

// The name becomes the suffix of the generated test names, so it must be unique and hold letters,
// digits or underscores.
struct ZipperCase {
    const char* name;
    Zipper zip;
};

// Without this overload GoogleTest would print the parameter as raw bytes in its messages.
void PrintTo(const ZipperCase& zipper, std::ostream* out) {
    *out << zipper.name;
}

// Each flavour has its own zipper (QuaZip's copy of minizip and minizip
// itself cannot share a program).
const ZipperCase kZippers[] = {
#if KOZU_WINDOWS_BUILD
    {"ZipTool",
     [](const QString& folder, const QString& archive) {
         // ZipTool takes the archive first and the folder second, the reverse of Zipper. The last
         // argument, false, keeps the source folder.
         return ZipTool::compressDir(archive, folder, false);
     }},
#else
    {"zipCommon",
     [](const QString& folder, const QString& archive) {
         zipCommon zipper;
         // The encoded names are temporaries that live until the end of this full expression, so
         // the pointers stay valid for the whole call.
         return zipper.compressOutput(QFile::encodeName(folder).constData(),
                                      QFile::encodeName(archive).constData());
     }},
#endif
};

// Every test gets its own temporary root with an empty source folder and an empty output folder.
// The zipper receives the paths when zip() is called, so a test may point the members elsewhere
// first.
class ZipperTest : public ::testing::TestWithParam<ZipperCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_source = m_root.filePath(QStringLiteral("logs"));
        m_outFolder = m_root.filePath(QStringLiteral("out"));
        m_archive = m_outFolder + QStringLiteral("/scan-log.zip");
        QDir().mkpath(m_source);
        QDir().mkpath(m_outFolder);
    }
    bool zip() { return GetParam().zip(m_source, m_archive); }
    // Runs the zipper in a child process without root's right to read
    // everything; true when it reported success.
    bool zipAsUnprivileged() {
        // The child must reach the folders as another user.
        for (const QString& folder : {m_root.path(), m_source, m_outFolder}) {
            // QTemporaryDir makes its folder accessible to the owner alone, so the other user
            // could not even pass through it. chmod ignores the umask, so the mode is exactly
            // 0777, which also lets the child create files beside the target.
            chmod(QFile::encodeName(folder).constData(), 0777);
        }
        // Dropping root cannot be undone, so it happens in a child, and the parent keeps the
        // rights it needs for the later tests and the clean-up.
        const pid_t child = fork();
        if (child == 0) {
            // The group has to change first, because after setuid the process may no longer change
            // it. Status 3 keeps a failed drop apart from a zipper that reported failure, which is
            // 1.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                _exit(3);
            }
            // _exit skips destructors and exit handlers. A normal return would let the child carry
            // on with the test run and delete the temporary folder the parent still uses.
            _exit(zip() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 3) << "could not drop privileges";
        // The exit status means something only after a normal exit, so a child killed by a signal
        // counts as a failure.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    QTemporaryDir m_root;
    QString m_source;
    QString m_outFolder;
    QString m_archive;
};

TEST_P(ZipperTest, HoldsEveryFileAndFolderUnderRelativeNames) {
    writeFile(m_source + QStringLiteral("/kozuScanner.log"), "client log\n");
    writeFile(m_source + QStringLiteral("/kozuCommon.log"), QByteArray(300000, 'x'));
    writeFile(m_source + QStringLiteral("/.hidden.log"), "hidden\n");
    writeFile(m_source + QStringLiteral("/old/kozuScanner.1.log"), "older\n");
    QDir().mkpath(m_source + QStringLiteral("/old/empty"));
    QDir().mkpath(m_source + QStringLiteral("/empty"));

    ASSERT_TRUE(zip());
    expectToolsAccept(m_archive);
    // Names are relative to the source folder, so "logs" itself does not appear. Folders have
    // entries of their own with a trailing slash, "old/" too although it has contents: four files
    // and three folders give seven names.
    EXPECT_EQ(pythonNames(m_archive),
              QStringList({".hidden.log", "empty/", "kozuCommon.log", "kozuScanner.log", "old/",
                           "old/empty/", "old/kozuScanner.1.log"}));
    EXPECT_EQ(readEntry(m_archive, QStringLiteral("old/kozuScanner.1.log")), "older\n");
    EXPECT_EQ(readEntry(m_archive, QStringLiteral("kozuCommon.log")).size(), 300000);
    EXPECT_EQ(leftovers(m_outFolder, QStringLiteral("scan-log.zip")), QStringList());
}

// The link targets lie outside the source, so following a link would show up as an extra name such
// as "to-folder/secret.txt". The dangling link must be passed over without failing the archive.
TEST_P(ZipperTest, SymbolicLinksAreNeitherFollowedNorStored) {
    writeFile(m_source + QStringLiteral("/a.log"), "a\n");
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/secret.txt"), "not for the archive\n");
    ASSERT_TRUE(QFile::link(outside, m_source + QStringLiteral("/to-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"),
                            m_source + QStringLiteral("/to-file")));
    ASSERT_TRUE(QFile::link(m_root.filePath(QStringLiteral("nowhere")),
                            m_source + QStringLiteral("/dangling")));

    ASSERT_TRUE(zip());
    EXPECT_EQ(pythonNames(m_archive), QStringList({"a.log"}));
}

TEST_P(ZipperTest, EmptyFolderGivesAnArchiveWithoutEntries) {
    ASSERT_TRUE(zip());
    // An empty list alone could also mean that the archive was unreadable, but pythonNames records
    // a test failure in that case.
    EXPECT_EQ(pythonNames(m_archive), QStringList());
    // zipinfo reads it too (unzip -t only warns that it is empty).
    EXPECT_EQ(runTool(QStringLiteral("zipinfo"), {m_archive}).exitCode, 1);
}

TEST_P(ZipperTest, LongAndChineseNames) {
    // Names beyond 255 bytes an entry and paths beyond 511 bytes.
    const QString a(200, QLatin1Char('a'));
    const QString b(220, QLatin1Char('b'));
    const QString c = QString(240, QLatin1Char('c')) + QStringLiteral(".log");
    // The three parts have 200, 220 and 244 bytes, each within the usual limit of 255 for one file
    // name, while the joined name has 200 + 1 + 220 + 1 + 244 = 666 bytes.
    const QString longName = a + QLatin1Char('/') + b + QLatin1Char('/') + c;
    writeFile(m_source + QLatin1Char('/') + longName, "deep\n");
    const QString chinese = QStringLiteral("扫描日志/运行记录.log");
    writeFile(m_source + QLatin1Char('/') + chinese, "中文\n");

    ASSERT_TRUE(zip());
    expectToolsAccept(m_archive);
    // The Chinese names match only if the archive marks them as UTF-8; otherwise Python decodes
    // them as code page 437.
    EXPECT_EQ(pythonNames(m_archive), QStringList({a + "/", a + "/" + b + "/", longName,
                                                   QStringLiteral("扫描日志/"), chinese}));
    EXPECT_EQ(readEntry(m_archive, longName), "deep\n");
    EXPECT_EQ(readEntry(m_archive, chinese), QStringLiteral("中文\n").toUtf8());
}

TEST_P(ZipperTest, ChineseTargetAndSourceFolders) {
    m_source = m_root.filePath(QStringLiteral("日志"));
    m_outFolder = m_root.filePath(QStringLiteral("导出"));
    // The archive path is a string built in SetUp and does not follow m_outFolder, so it must be
    // built again after the folder changes.
    m_archive = m_outFolder + QStringLiteral("/scan-log.zip");
    QDir().mkpath(m_outFolder);
    writeFile(m_source + QStringLiteral("/a.log"), "a\n");
    ASSERT_TRUE(zip());
    EXPECT_EQ(pythonNames(m_archive), QStringList({"a.log"}));
}

TEST_P(ZipperTest, FolderAtTheTargetIsNeverTouched) {
    writeFile(m_source + QStringLiteral("/a.log"), "a\n");
    // Writing below the archive path turns "scan-log.zip" itself into a folder.
    writeFile(m_archive + QStringLiteral("/keep.txt"), "the user's\n");

    EXPECT_FALSE(zip());
    EXPECT_TRUE(QFileInfo(m_archive).isDir());
    EXPECT_EQ(readFile(m_archive + QStringLiteral("/keep.txt")), "the user's\n");
    EXPECT_EQ(leftovers(m_outFolder, QStringLiteral("scan-log.zip")), QStringList());
}

// The first run meets a file that is no archive and the second one meets the zipper's own result.
// One name with the text "second" shows that the old archive was replaced and not appended to.
TEST_P(ZipperTest, FileAtTheTargetIsReplacedByTheCompleteArchive) {
    writeFile(m_archive, "an older export");
    writeFile(m_source + QStringLiteral("/a.log"), "first\n");
    ASSERT_TRUE(zip());
    writeFile(m_source + QStringLiteral("/a.log"), "second\n");
    ASSERT_TRUE(zip());
    EXPECT_EQ(pythonNames(m_archive), QStringList({"a.log"}));
    EXPECT_EQ(readEntry(m_archive, QStringLiteral("a.log")), "second\n");
}

TEST_P(ZipperTest, MissingSourceFolderFailsWithoutArchive) {
    m_source = m_root.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(zip());
    EXPECT_FALSE(QFileInfo::exists(m_archive));
}

// An entry that cannot be read fails the whole archive: no partial archive,
// and an older file at the target stays as it was.
TEST_P(ZipperTest, UnreadableEntryFailsAndKeepsTheOlderFile) {
    struct Case {
        const char* what;
        const char* path;
        bool folder;
    };
    // Both bad entries lie one level down, so the failure has to travel up from the subfolder. The
    // readable a.log and b/ok.log give a zipper something to store, so a partial archive could
    // arise.
    const Case cases[] = {{"file", "/b/unreadable.log", false}, {"folder", "/b/closed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_source).removeRecursively();
        writeFile(m_source + QStringLiteral("/a.log"), "a\n");
        writeFile(m_source + QStringLiteral("/b/ok.log"), "ok\n");
        const QString bad = m_source + QLatin1String(c.path);
        if (c.folder) {
            writeFile(bad + QStringLiteral("/inside.log"), "inside\n");
        } else {
            writeFile(bad, "secret\n");
        }
        chmod(QFile::encodeName(m_source + QStringLiteral("/b")).constData(), 0777);
        // The mode is taken away after the contents are written, since a closed folder would not
        // let an ordinary user put inside.log into it.
        chmod(QFile::encodeName(bad).constData(), 0);
        writeFile(m_archive, "an older export");
        // The older file is writable for the child, so its survival is due to the zipper and not
        // to missing rights.
        chmod(QFile::encodeName(m_archive).constData(), 0666);

        EXPECT_FALSE(zipAsUnprivileged());
        EXPECT_EQ(readFile(m_archive), "an older export");
        EXPECT_EQ(leftovers(m_outFolder, QStringLiteral("scan-log.zip")), QStringList());
        // The rights come back so that the next round's removeRecursively, and the temporary
        // folder's own clean-up, can enter the folder when the tests do not run as root.
        chmod(QFile::encodeName(bad).constData(), 0700);
    }
}

INSTANTIATE_TEST_SUITE_P(FlavourZipper, ZipperTest, ::testing::ValuesIn(kZippers),
                         [](const ::testing::TestParamInfo<ZipperCase>& info) {
                             return std::string(info.param.name);
                         });

#if !KOZU_WINDOWS_BUILD
// What only the minizip zipper promises: deflate and the all-zero date record
// on every entry, and single entries that fail.
TEST(ZipCommonTest, EveryEntryDeflatedWithTheZeroDateRecord) {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("src"));
    writeFile(source + QStringLiteral("/a.log"), "a\n");
    QDir().mkpath(source + QStringLiteral("/sub"));
    const QString archive = root.filePath(QStringLiteral("x.zip"));
    zipCommon zipper;
    ASSERT_TRUE(zipper.compressOutput(QFile::encodeName(source).constData(),
                                      QFile::encodeName(archive).constData()));
    const ToolResult r = runTool(
        pythonProgram(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "for i in sorted(zipfile.ZipFile(sys.argv[1]).infolist(), key=lambda i: "
                        "i.filename):\n"
                        "    print(i.filename, i.compress_type, i.date_time, i.external_attr)\n"),
         archive});
    // Method 8 is deflate, used for the folder entry too. minizip counts months from 0 and stores
    // them plus one, so an all-zero date reads back as month 1, day 0 of 1980. The last 0 means
    // that no file attributes are stored.
    EXPECT_EQ(r.output, QStringLiteral("a.log 8 (1980, 1, 0, 0, 0, 0) 0\n"
                                       "sub/ 8 (1980, 1, 0, 0, 0, 0) 0\n"));
}

TEST(ZipCommonTest, SingleEntriesThatCannotBeRead) {
    QTemporaryDir root;
    const std::string folder = QFile::encodeName(root.path()).toStdString();
    const std::string archive = folder + "/x.zip";
    const std::string present = folder + "/a.log";
    writeFile(QString::fromStdString(present), "a\n");
    zipCommon zipper;
    EXPECT_EQ(zipper.check_exist_file(folder.c_str()), 1);
    EXPECT_EQ(zipper.check_exist_file((folder + "/missing.log").c_str()), 0);
    // A null archive handle is refused with false, even though the file to add exists.
    EXPECT_FALSE(zipper.addFileToZip(nullptr, "a.log", present.c_str()));
    EXPECT_FALSE(zipper.collectfileInDirtoZip(nullptr, folder.c_str(), nullptr));

    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    // An entry needs a name: the file is readable, yet the empty name is refused.
    EXPECT_FALSE(zipper.addFileToZip(zip, "", present.c_str()));
    EXPECT_FALSE(zipper.addFileToZip(zip, "missing.log", (folder + "/missing.log").c_str()));
    // A folder, a pipe or a link is not a file to read.
    EXPECT_FALSE(zipper.addFileToZip(zip, "folder", folder.c_str()));
    // Opening a pipe for reading normally blocks until a writer comes, so a zipper that opened it
    // without checking its type would hang this test.
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(zipper.addFileToZip(zip, "pipe", (folder + "/pipe").c_str()));
    ASSERT_EQ(symlink(present.c_str(), (folder + "/link").c_str()), 0);
    EXPECT_FALSE(zipper.addFileToZip(zip, "link", (folder + "/link").c_str()));
    EXPECT_FALSE(zipper.collectfileInDirtoZip(zip, (folder + "/missing").c_str(), nullptr));
    // The refusals above must leave the handle usable: the same archive still takes a file, then
    // an entry with a null path that has no file to read, and closes without an error.
    EXPECT_TRUE(zipper.addFileToZip(zip, "a.log", present.c_str()));
    EXPECT_TRUE(zipper.addFileToZip(zip, "sub", nullptr));
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

#else
// Both runs write to the same target. The names are read after the second run has removed the
// source, so they show that the contents, hidden file included, were stored before the folder went
// away.
TEST(ZipToolTest, RemovesTheSourceOnlyWhenAsked) {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("logOut"));
    writeFile(source + QStringLiteral("/a.log"), "a\n");
    writeFile(source + QStringLiteral("/sub/.hidden"), "h\n");
    const QString archive = root.filePath(QStringLiteral("scan-log.zip"));

    EXPECT_TRUE(ZipTool::compressDir(archive, source, false));
    EXPECT_TRUE(QFileInfo(source).isDir());
    EXPECT_TRUE(ZipTool::compressDir(archive, source, true));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(pythonNames(archive), QStringList({"a.log", "sub/", "sub/.hidden"}));
}

#endif

}  // namespace
