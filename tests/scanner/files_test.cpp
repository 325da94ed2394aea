// Copying files into place and clearing folders, on temporary trees.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/vonncommon.h"

namespace {

// Checks the helpers that copy files into place and empty folders, on real files below a temporary
// folder made for each test. The fixture turns relative names into paths there, writes files
// together with their parent folders and reads them back. A file that cannot be opened reads as a
// marker text, so a missing file is not mistaken for an empty one. Tests build a small tree, call
// one helper and compare both its return value and what is left on disk.
class FileToolsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString at(const QString& relative) const { return dir.filePath(relative); }

    // A failed assertion leaves only this function, not the test that called it, and gtest allows
    // it here because the function returns nothing.
    void put(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString& relative) const {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(FileToolsTest, CopyIntoNewFolderCreatesIt) {
    put("src/a.ini", "new");
    // Backslashes and a trailing separator are accepted.
    const QString destination = at("out").replace(QLatin1Char('/'), QLatin1Char('\\')) + "\\";
    EXPECT_TRUE(vonnCommon::copyFileToPath(at("src/a.ini"), destination, false));
    EXPECT_EQ(read("out/a.ini"), QByteArray("new"));
}

TEST_F(FileToolsTest, CopyIntoExistingFolderReplacesSameName) {
    put("src/a.ini", "new");
    put("out/a.ini", "old");
    // The last argument is false, yet the old file is replaced: the flag matters when the
    // destination names a file, not a folder.
    EXPECT_TRUE(vonnCommon::copyFileToPath(at("src/a.ini"), at("out"), false));
    EXPECT_EQ(read("out/a.ini"), QByteArray("new"));
}

TEST_F(FileToolsTest, CopyOntoExistingFile) {
    put("src/a.ini", "new");
    put("out/b.ini", "old");
    // Without the flag an existing destination file is refused and keeps its content; with it the
    // file is overwritten.
    EXPECT_FALSE(vonnCommon::copyFileToPath(at("src/a.ini"), at("out/b.ini"), false));
    EXPECT_EQ(read("out/b.ini"), QByteArray("old"));
    EXPECT_TRUE(vonnCommon::copyFileToPath(at("src/a.ini"), at("out/b.ini"), true));
    EXPECT_EQ(read("out/b.ini"), QByteArray("new"));
}

TEST_F(FileToolsTest, CopyOfAFileOntoItselfKeepsIt) {
    put("src/a.ini", "keep");
    // Same text, another spelling, and the file's own folder: never deleted.
    for (const QString& destination :
         {at("src/a.ini"), at("src/./a.ini"), at("src/../src/a.ini"), at("src"), at("src/.")}) {
        // Removing the destination before copying would destroy the only copy here, so each
        // spelling has to be recognised as the source.
        EXPECT_TRUE(vonnCommon::copyFileToPath(at("src/a.ini"), destination, true))
            << destination.toStdString();
        EXPECT_EQ(read("src/a.ini"), QByteArray("keep")) << destination.toStdString();
    }
}

TEST_F(FileToolsTest, CopyOfMissingSourceFails) {
    EXPECT_FALSE(vonnCommon::copyFileToPath(at("none.ini"), at("out"), true));
    // The source is checked before the folder is made, so a failed copy leaves no empty folder
    // behind.
    EXPECT_FALSE(QFile::exists(at("out")));
}

TEST_F(FileToolsTest, CoverFileToPath) {
    put("scan/p1.jpg", "1");
    put("scan/p2.jpg", "2");
    // Left from an earlier run; the true passed below clears it before the new files arrive.
    put("tmpFiles/stale.jpg", "s");

    // An empty list still makes (and clears) the folder.
    EXPECT_TRUE(vonnCommon::coverFileToPath({}, at("deep/er/tmpFiles/"), true));
    EXPECT_TRUE(QFileInfo(at("deep/er/tmpFiles")).isDir());

    EXPECT_TRUE(
        vonnCommon::coverFileToPath({at("scan/p1.jpg"), at("scan/p2.jpg")}, at("tmpFiles"), true));
    EXPECT_EQ(QDir(at("tmpFiles")).entryList(QDir::Files), (QStringList{"p1.jpg", "p2.jpg"}));

    // A failing copy stops at once.
    EXPECT_FALSE(vonnCommon::coverFileToPath(
        {at("scan/p1.jpg"), at("scan/missing.jpg"), at("scan/p2.jpg")}, at("again"), false));
    // What was copied before the failure stays, and p2.jpg after the missing file is not tried.
    EXPECT_EQ(QDir(at("again")).entryList(QDir::Files), QStringList{"p1.jpg"});
}

TEST_F(FileToolsTest, ClearDir) {
    // An empty path and a missing folder are both reported as failure.
    EXPECT_FALSE(vonnCommon::clearDir(QString()));
    EXPECT_FALSE(vonnCommon::clearDir(at("missing")));

    put("box/a.txt", "a");
    put("box/sub/b.txt", "b");
    put("box/sub/deeper/c.txt", "c");
    put("box/keep/.hidden", "h");
    put("box/.dotfile", "d");
    // True does not mean the folder is empty: hidden entries left behind do not count as a
    // failure.
    EXPECT_TRUE(vonnCommon::clearDir(at("box")));
    EXPECT_TRUE(QFileInfo(at("box")).isDir());
    EXPECT_FALSE(QFile::exists(at("box/a.txt")));
    // Subfolders go with their contents, at any depth, while the cleared folder itself stays.
    EXPECT_FALSE(QFile::exists(at("box/sub")));
    // Hidden entries are not listed, so they and their folders stay.
    EXPECT_TRUE(QFile::exists(at("box/keep/.hidden")));
    EXPECT_TRUE(QFile::exists(at("box/.dotfile")));
}

TEST_F(FileToolsTest, ClearDirRemovesLinksNotTheirTargets) {
    put("outside/precious.txt", "p");
    put("box/a.txt", "a");
    // Following this link while clearing would delete files outside the folder.
    ASSERT_TRUE(QFile::link(at("outside"), at("box/link")));
    ASSERT_TRUE(QFile::link(at("outside/precious.txt"), at("box/file-link")));
    EXPECT_TRUE(vonnCommon::clearDir(at("box")));
    // The System filter also lists broken links, which a plain listing would leave out.
    EXPECT_TRUE(QDir(at("box")).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(read("outside/precious.txt"), QByteArray("p"));
}

TEST_F(FileToolsTest, ClearVecFiles) {
    put("a.jpg", "a");
    put("b.jpg", "b");
    // A path that does not exist is no failure, and the files after it are still removed.
    EXPECT_TRUE(vonnCommon::clearVecFiles({at("a.jpg"), at("missing.jpg"), at("b.jpg")}));
    EXPECT_FALSE(QFile::exists(at("a.jpg")));
    EXPECT_FALSE(QFile::exists(at("b.jpg")));
}

}  // namespace
