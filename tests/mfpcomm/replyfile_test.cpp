// The file part on its way to disk: whatever mix of small pieces (gathered
// into blocks) and large ones (written at once) arrives, the file holds the
// bytes in the order they came.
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
