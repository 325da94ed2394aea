// The Tavik stream reader over byte tables: frames split anywhere, file
// parts written as they come, trailers and caps checked.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>

#include "kozumfpframe.h"
#include "kozumfpreplyfile.h"
#include "kozumfptavikstream.h"

namespace {

namespace tavik = kozu::tavik;

// Builds a frame as it goes over the wire. The total length counts the 12 header bytes and 2
// trailer bytes besides JSON and file: "{}" with 300 file bytes gives 316. Send type 1 inverts
// JSON and file but leaves header and trailer plain. The lengths stay right when a test passes a
// wrong trailer of two bytes.
QByteArray frameOf(quint16 type, const QByteArray& json, const QByteArray& file = QByteArray(),
                   quint16 sendType = 0, const QByteArray& trailer = QByteArray("\x55\xAA", 2)) {
    const bool inverted = sendType == 1;
    QByteArray out("\xAA\x55", 2);
    out += kozu::frame::littleEndian32(quint32(14 + json.size() + file.size()));
    out += kozu::frame::littleEndian16(type);
    out += kozu::frame::littleEndian16(sendType);
    out += kozu::frame::littleEndian16(quint16(json.size()));
    out += inverted ? kozu::frame::invertedCopy(json) : json;
    out += inverted ? kozu::frame::invertedCopy(file) : file;
    return out + trailer;
}

// Hands out the bytes in pieces of random size, never more than asked.
class SplitSource : public tavik::Source {
public:
    SplitSource(const QByteArray& bytes, quint32 seed) : m_bytes(bytes), m_random(seed) {}
    QByteArray read(qint64 max) override {
        const qint64 left = m_bytes.size() - m_at;
        // An empty result stands for the end of the stream.
        if (left <= 0 || max < 1) {
            return QByteArray();
        }
        // bounded() excludes its upper limit, so this takes 1 to min(max, left) bytes: a request
        // for 12 with 5 left yields 1 to 5. At least one byte keeps a reader that loops moving.
        // The seed fixes the sequence, so a failing split can be repeated.
        const qint64 take = 1 + m_random.bounded(quint32(qMin(max, left)));
        const QByteArray out = m_bytes.mid(int(m_at), int(take));
        m_at += take;
        return out;
    }
    qint64 position() const { return m_at; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    QRandomGenerator m_random;
};

QByteArray fileBytes(int size, int seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The product alone would repeat every 256 bytes; the shifted term makes neighbouring
        // blocks differ. With seed 3, byte 0 is 0 and byte 256 is 2, so a lost or doubled block
        // shows up in the comparison.
        bytes[i] = char(i * seed + (i >> 7));
    }
    return bytes;
}

// Files and JSON texts share their index. The status is that of the last frame read, and whole
// files gathered before a failure stay in the lists.
struct Received {
    QVector<QByteArray> files;
    QVector<QByteArray> json;
    tavik::Status status = tavik::Status::Ok;
};

// Reads files of a stream as the session does: parts until a frame without
// one, each file into a file of its own; the stream ends at its end frame.
Received readStream(tavik::Source& source, const QString& folder) {
    Received out;
    for (int n = 0;; ++n) {
        kozu::replyfile::ReplyFile file(folder);
        if (!file.open()) {
            out.status = tavik::Status::WriteFailed;
            return out;
        }
        QByteArray json;
        for (;;) {
            tavik::Frame frame;
            out.status = tavik::readFrame(source, frame, &file, {});
            if (out.status != tavik::Status::Ok) {
                return out;
            }
            // The file opened for this round is not listed, since the end frame comes where a next
            // file would start.
            if (frame.type == tavik::kWireStreamEnd) {
                return out;
            }
            // A frame without a file part closes the current file. Its own JSON is not kept; the
            // text recorded is that of the last frame that carried a part.
            if (frame.fileLength == 0) {
                break;
            }
            json = frame.json;
        }
        file.finish();
        QFile written(file.path());
        written.open(QIODevice::ReadOnly);
        out.files << written.readAll();
        out.json << json;
    }
}

// Cuts each file into parts and closes it with an empty frame. With 4096-byte parts, 10000 bytes
// become 4096, 4096 and 1808, then the empty frame; a file of 4097 bytes ends in a part of a
// single byte.
QByteArray multiStream(const QVector<QByteArray>& files, int partBytes, quint16 sendType) {
    QByteArray stream("\x00\x13", 2);  // stray bytes before the first magic
    for (int f = 0; f < files.size(); ++f) {
        const QByteArray json = QStringLiteral(R"({"FileName":"f%1.jpg"})").arg(f).toUtf8();
        for (int at = 0; at < files.at(f).size(); at += partBytes) {
            stream += frameOf(0x8305, json, files.at(f).mid(at, partBytes), sendType);
        }
        stream += frameOf(0x8305, json, QByteArray(), sendType);
    }
    return stream + frameOf(0x8309, "{}", QByteArray(), sendType);
}

TEST(TavikStream, RandomSplitsGiveTheSameFiles) {
    const QVector<QByteArray> files{fileBytes(10000, 3), fileBytes(1, 5), fileBytes(4097, 7)};
    for (const quint16 sendType : {0, 1}) {
        const QByteArray stream = multiStream(files, 4096, sendType);
        for (quint32 seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(seed);
            QTemporaryDir dir;
            SplitSource source(stream, seed);
            const Received got = readStream(source, dir.path());
            EXPECT_EQ(got.status, tavik::Status::Ok);
            // Stops the test here on a mismatch, because at(2) below needs three entries.
            ASSERT_EQ(got.files, files);
            EXPECT_EQ(got.json.at(2), QByteArray(R"({"FileName":"f2.jpg"})"));
            // The end frame's trailer must be consumed as well, with nothing left over.
            EXPECT_EQ(source.position(), stream.size());
        }
    }
}

TEST(TavikStream, BrokenFramesAreFailedReads) {
    // A whole frame here has 316 bytes. Cut to 100 it holds the header, the JSON and 86 of the 300
    // file bytes; cut by one it has half a trailer. A source without a single byte is told apart
    // as Nothing, so a caller can tell silence from a damaged frame.
    const QByteArray part = fileBytes(300, 3);
    struct Case {
        const char* what;
        QByteArray bytes;
        tavik::Status status;
    };
    const Case cases[] = {
        {"trailer 55 55", frameOf(0x8305, "{}", part, 0, QByteArray("\x55\x55", 2)),
         tavik::Status::BadTrailer},
        {"trailer AA 55", frameOf(0x8305, "{}", part, 0, QByteArray("\xAA\x55", 2)),
         tavik::Status::BadTrailer},
        {"cut in the file part", frameOf(0x8305, "{}", part).left(100), tavik::Status::Broken},
        {"cut before the trailer", frameOf(0x8305, "{}", part).chopped(1), tavik::Status::Broken},
        {"nothing", QByteArray(), tavik::Status::Nothing},
        {"send type 2", frameOf(0x8305, "{}", part, 2), tavik::Status::Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitSource source(c.bytes, 7);
        tavik::Frame frame;
        EXPECT_EQ(tavik::readFrame(source, frame, nullptr, {}), c.status);
    }
}

TEST(TavikStream, CapAndCancelStopBeforeTheFilePart) {
    const QByteArray bytes = frameOf(0x8305, "{}", fileBytes(5000, 3));
    QTemporaryDir dir;
    {
        SplitSource source(bytes, 1);
        tavik::Frame frame;
        tavik::ReadLimits limits;
        // One byte below the 5000 of the file part. The lengths in the header are enough to refuse
        // it, so no file byte may be taken from the source.
        limits.budget = 4999;
        EXPECT_EQ(tavik::readFrame(source, frame, nullptr, limits), tavik::Status::TooLong);
        EXPECT_EQ(source.position(), 12 + 2);  // the header and JSON only
    }
    {
        SplitSource source(bytes, 1);
        tavik::Frame frame;
        // Set before the call, so the read has to give up although the whole frame is ready. The
        // limits hold only a pointer, so the flag must outlive the read.
        const std::atomic<bool> cancel{true};
        tavik::ReadLimits limits;
        limits.cancel = &cancel;
        EXPECT_EQ(tavik::readFrame(source, frame, nullptr, limits), tavik::Status::Cancelled);
    }
}

}  // namespace
