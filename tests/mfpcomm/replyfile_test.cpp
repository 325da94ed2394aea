// The file part on its way to disk: whatever mix of small pieces (gathered
// into blocks) and large ones (written at once) arrives, the file holds the
// bytes in the order they came.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "kozumfpreplyfile.h"

namespace {

using kozu::replyfile::kDirectWriteBytes;
using kozu::replyfile::kWriteBlockBytes;
using kozu::replyfile::ReplyFile;

QByteArray piece(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + seed * 7) & 0xff);
    }
    return bytes;
}

}  // namespace

TEST(ReplyFile, KeepsTheBytesInOrderWhateverThePieceSizes) {
    const std::vector<std::vector<int>> cases{
        {5, kDirectWriteBytes, 7},
        {kDirectWriteBytes - 1, kDirectWriteBytes - 1, kDirectWriteBytes * 4, 1},
        {kWriteBlockBytes - 3, 2, 1, 9, kWriteBlockBytes + 5},
        {kWriteBlockBytes * 2 + 1},
        {1},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QByteArray expected;
        QString path;
        {
            ReplyFile file(folder.path());
            ASSERT_TRUE(file.open());
            int seed = 0;
            for (const int size : cases[c]) {
                const QByteArray bytes = piece(size, ++seed);
                expected += bytes;
                ASSERT_TRUE(file.write(bytes));
            }
            ASSERT_TRUE(file.finish());
            file.keep();
            path = file.path();
        }
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "case " << c;
        EXPECT_TRUE(written.readAll() == expected) << "case " << c;
    }
}

// The temporary file is always a new file: a file (or a link) already in the
// folder under its name, such as one received earlier, is never replaced or
// written through, and is left when the temporary file goes.
TEST(ReplyFile, NeverReplacesWhatIsInTheFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile earlier(folder.filePath("tmp.dat"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("received earlier");
    }
    ASSERT_TRUE(QFile::link(folder.filePath("elsewhere"), folder.filePath("tmp(2).dat")));
    {
        ReplyFile file(folder.path());
        ASSERT_TRUE(file.open());
        EXPECT_EQ(file.path(), folder.filePath("tmp(3).dat"));
        ASSERT_TRUE(file.write("new"));
        ASSERT_TRUE(file.finish());
        EXPECT_EQ(file.written(), 3);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"tmp(2).dat", "tmp.dat"}));
    EXPECT_FALSE(QFile::exists(folder.filePath("elsewhere")));
    QFile earlier(folder.filePath("tmp.dat"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("received earlier"));
}
