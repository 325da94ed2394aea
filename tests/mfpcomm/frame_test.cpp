/*
 * Checks the frame format on byte arrays alone, with no socket or simulator. Requests are encoded
 * into pieces and compared with known bytes. Replies are built by hand, some with a false length,
 * and fed to a FrameReader, which takes the bytes it asks for and stops at a file part, at the end
 * or at an error. The caller handles the file bytes itself and then calls fileDone so that the
 * reader can go on to the trailer. The last tests cover which file names are accepted and how
 * passwords are kept out of traces.
 */
#include <gtest/gtest.h>

#include "kozumfpframe.h"

namespace {

using kozu::frame::EncodeError;
using kozu::frame::FrameReader;
using State = FrameReader::State;

// Gives the wire form of a request without a file. With a file, its bytes would go between the
// head pieces and the trailer.
QByteArray joined(const kozu::frame::EncodedRequest& request) {
    QByteArray all;
    for (const QByteArray& piece : request.head) {
        all += piece;
    }
    return all + QByteArray(kozu::frame::kTrailer, 2);
}

// Feeds bytes the way the exchange does: never more than the reader asks for.
// Returns the bytes left over when the reader stops asking.
QByteArray feedAll(FrameReader& reader, QByteArray bytes, qint64 chunk = 1 << 30) {
    // The reader asks for 0 bytes once it is complete, broken or waiting for its caller to deal
    // with the file part. What is left then belongs to the caller.
    while (!bytes.isEmpty() && reader.missing() > 0) {
        const qint64 n = qMin(qMin(reader.missing(), chunk), qint64(bytes.size()));
        reader.feed(bytes.left(static_cast<int>(n)));
        bytes.remove(0, static_cast<int>(n));
    }
    return bytes;
}

// Builds a reply frame as a device would send it. JSON and file are inverted for send type 1,
// which does not change their lengths. A totalOverride of 0 or more puts a false value in the
// length field and leaves the rest of the frame as it is.
QByteArray reply(quint16 type, quint16 sendType, const QByteArray& json,
                 const QByteArray& file = {}, qint64 totalOverride = -1) {
    const QByteArray body = sendType == 1 ? kozu::frame::invertedCopy(json) : json;
    const QByteArray fileBody = sendType == 1 ? kozu::frame::invertedCopy(file) : file;
    const qint64 total = totalOverride >= 0 ? totalOverride : 14 + json.size() + file.size();
    return QByteArray::fromHex("AA55") + kozu::frame::littleEndian32(quint32(total)) +
           kozu::frame::littleEndian16(type) + kozu::frame::littleEndian16(sendType) +
           kozu::frame::littleEndian16(quint16(json.size())) + body + fileBody +
           QByteArray::fromHex("55AA");
}

TEST(FrameEncode, GoldenStateRequest) {
    const auto request = kozu::frame::encodeRequest(6, 0, R"({"a":1})", 0);
    ASSERT_TRUE(request.ok());
    // In order: the magic AA 55, the total length 0x15 = 21, type 6, send type 0, JSON length 7,
    // the seven JSON bytes and the trailer 55 AA. Numbers have their low byte first.
    EXPECT_EQ(joined(request).toHex(' '),
              QByteArray("aa 55 15 00 00 00 06 00 00 00 07 00 7b 22 61 22 3a 31 7d 55 aa"));
}

TEST(FrameEncode, InvertsEveryJsonByteForSendTypeOne) {
    const auto request = kozu::frame::encodeRequest(6, 1, R"({"a":1})", 0);
    ASSERT_TRUE(request.ok());
    const QByteArray bytes = joined(request);
    // The send type follows 2 bytes of magic, 4 of length and 2 of type, so it starts at offset 8.
    // The JSON starts at offset 12, behind its own length field.
    EXPECT_EQ(bytes.mid(8, 2).toHex(), QByteArray("0100"));
    EXPECT_EQ(quint8(bytes.at(12)), 0x84);  // '{' inverted
    EXPECT_EQ(kozu::frame::invertedCopy(bytes.mid(12, 7)), QByteArray(R"({"a":1})"));
    EXPECT_EQ(bytes.right(2).toHex(), QByteArray("55aa"));  // header and trailer stay plain
}

TEST(FrameEncode, CountsTheFileInTheLengthAndRefusesWhatCannotBeFramed) {
    const auto withFile = kozu::frame::encodeRequest(0x200, 0, "{}", 1000);
    ASSERT_TRUE(withFile.ok());
    EXPECT_EQ(withFile.head.at(1).toHex(), QByteArray("f8030000"));  // 14 + 2 + 1000 = 0x3f8

    EXPECT_EQ(kozu::frame::encodeRequest(6, 2, "{}", 0).error, EncodeError::BadSendType);
    EXPECT_EQ(kozu::frame::encodeRequest(6, -1, "", 0).error, EncodeError::BadSendType);
    // 65535 is the largest length a 16-bit field can hold. One byte more is refused, and the next
    // check shows that the limit itself still fits.
    EXPECT_EQ(kozu::frame::encodeRequest(6, 0, QByteArray(65536, 'x'), 0).error,
              EncodeError::JsonTooLong);
    EXPECT_TRUE(kozu::frame::encodeRequest(6, 0, QByteArray(65535, 'x'), 0).ok());
    EXPECT_EQ(kozu::frame::encodeRequest(6, 0, "{}", 0x80000000LL).error,
              EncodeError::FrameTooLong);
    const auto empty = kozu::frame::encodeRequest(6, 0, "", 0);
    ASSERT_TRUE(empty.ok());
    // Magic, total length, type, send type and JSON length.
    EXPECT_EQ(empty.head.size(), 5);  // no JSON piece
}

TEST(FrameRead, ReadsAReplyWholeOrByteByByte) {
    const QByteArray bytes = reply(0x8006, 0, R"({"ErrorCode":0})");
    // The result must not depend on how the bytes are cut: one at a time, in threes that straddle
    // the fields, or as much as the reader asks for.
    for (qint64 chunk : {qint64(1), qint64(3), qint64(1 << 20)}) {
        FrameReader reader;
        EXPECT_TRUE(feedAll(reader, bytes, chunk).isEmpty());
        EXPECT_EQ(reader.state(), State::Complete) << chunk;
        EXPECT_EQ(reader.type(), 0x8006);
        EXPECT_EQ(reader.json(), QByteArray(R"({"ErrorCode":0})"));
        EXPECT_EQ(reader.fileLength(), 0);
    }
}

TEST(FrameRead, InvertsJsonBackAndStopsAtTheFilePart) {
    FrameReader reader;
    const QByteArray bytes = reply(0x8305, 1, R"({"FileName":"a.jpg"})", "\x01\x02\x03");
    const QByteArray rest = feedAll(reader, bytes);
    ASSERT_EQ(reader.state(), State::FilePart);
    EXPECT_EQ(reader.json(), QByteArray(R"({"FileName":"a.jpg"})"));
    EXPECT_EQ(reader.fileLength(), 3);
    // The reader does not touch the file part, so its bytes are still inverted and the caller has
    // to turn them back.
    EXPECT_EQ(kozu::frame::invertedCopy(rest.left(3)), QByteArray("\x01\x02\x03"));
    // Without this call the reader would stay at the file part. The three file bytes are then left
    // out of what it is fed, so the next bytes it sees are the trailer.
    reader.fileDone();
    EXPECT_TRUE(feedAll(reader, rest.mid(3)).isEmpty());
    EXPECT_EQ(reader.state(), State::Complete);
}

TEST(FrameRead, HuntsForTheMagicOverStrayBytes) {
    const QByteArray frame = reply(0x8004, 0, "{}");
    // "aa" and "aaaa" put extra AA bytes right before the magic, where the search must keep the
    // latest AA as a possible start. "55aa00" begins like the trailer of an earlier frame.
    struct Case {
        const char* strayHex;
    } cases[] = {{"00"}, {"55"}, {"aa00"}, {"aa"}, {"aaaa"}, {"0102aa03"}, {"55aa00"}};
    for (const auto& c : cases) {
        FrameReader reader;
        const QByteArray stray = QByteArray::fromHex(c.strayHex);
        EXPECT_TRUE(feedAll(reader, stray + frame).isEmpty()) << c.strayHex;
        EXPECT_EQ(reader.state(), State::Complete) << c.strayHex;
        EXPECT_EQ(reader.type(), 0x8004) << c.strayHex;
    }
}

TEST(FrameRead, BrokenFrames) {
    // The trailer of a "{}" frame starts at offset 14, behind 12 header bytes and 2 of JSON. The
    // short lengths each miss by one: 13 is below the 14 bytes of framing, and 20 is below the 14
    // + 7 = 21 that {"a":1} needs.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"bad trailer", reply(0x8006, 0, "{}").replace(14, 2, QByteArray::fromHex("5555"))},
        {"length below header", reply(0x8006, 0, "{}", {}, 13)},
        {"length below header plus json", reply(0x8006, 0, R"({"a":1})", {}, 20)},
        {"length beyond the cap", reply(0x8006, 0, "{}", {}, 0x80000000LL)},
        {"length of all ones", reply(0x8006, 0, "{}", {}, 0xFFFFFFFFLL)},
        {"unknown send type", reply(0x8006, 7, "{}")},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        feedAll(reader, c.bytes);
        EXPECT_EQ(reader.state(), State::Broken) << c.what;
        // A broken reader asks for nothing more, and this is what ends a loop like feedAll.
        EXPECT_EQ(reader.missing(), 0) << c.what;
    }
}

TEST(FrameRead, FilePartSizedByTheCallerForOneType) {
    const QByteArray json = R"({"FileSize":3})";
    // The length field of such a frame says nothing about it: here less than
    // its header.
    const QByteArray bytes = reply(0x8305, 1, json, "abc", 5);
    FrameReader reader = FrameReader::sizingFilePartOf(0x8305);
    const QByteArray rest = feedAll(reader, bytes);
    // The reader stands before the trailer because it knows of no file part yet. awaitsFileSize
    // tells this pause from the normal wait for the trailer's two bytes.
    ASSERT_EQ(reader.state(), State::Trailer);
    EXPECT_TRUE(reader.awaitsFileSize());
    EXPECT_EQ(reader.missing(), 0);  // nothing is taken before the size is known
    EXPECT_EQ(reader.json(), json);
    // A refused size changes nothing, so the valid size below still works. A file as long as the
    // longest frame is refused, since the framing would take the total over the limit.
    EXPECT_FALSE(reader.sizeFilePart(-1));
    EXPECT_FALSE(reader.sizeFilePart(kozu::frame::kMaxFrameLength));
    ASSERT_TRUE(reader.sizeFilePart(3));
    EXPECT_FALSE(reader.sizeFilePart(3));  // once only
    ASSERT_EQ(reader.state(), State::FilePart);
    EXPECT_EQ(reader.fileLength(), 3);
    reader.fileDone();
    EXPECT_TRUE(feedAll(reader, rest.mid(3)).isEmpty());
    EXPECT_EQ(reader.state(), State::Complete);

    // Frames of other types keep their length field's checks; a plain reader
    // has no frame to size.
    FrameReader other = FrameReader::sizingFilePartOf(0x8305);
    // The same length of 5 that was ignored for type 0x8305 breaks a frame of type 0x8006.
    feedAll(other, reply(0x8006, 0, "{}", {}, 5));
    EXPECT_EQ(other.state(), State::Broken);
    FrameReader plain;
    feedAll(plain, reply(0x8305, 0, json));
    EXPECT_EQ(plain.state(), State::Complete);
    EXPECT_FALSE(plain.awaitsFileSize());
    EXPECT_FALSE(plain.sizeFilePart(0));
}

TEST(FrameNames, OnlyPlainBaseNamesAreTaken) {
    // A name as long as a file system takes, counted in UTF-8 bytes.
    const QString longest = QString(kozu::frame::kMaxFileNameBytes - 4, 'a') + ".jpg";
    // U+626B takes 3 bytes in UTF-8, so a third as many characters reach the limit. A limit
    // counted in characters would let names through that are up to three times too long.
    const QString longestWide = QString(kozu::frame::kMaxFileNameBytes / 3, QChar(0x626B));
    // Dots inside or in front of a name are fine, and so is an invisible direction mark as long as
    // visible characters stand beside it.
    for (const QString& good :
         {QString("scan.jpg"), QString::fromUtf8("扫描 1.pdf"), QString("a..b"), QString(".hidden"),
          longest, longestWide, QString::fromUtf8("scan_0001\u202Egpj.exe")}) {
        EXPECT_TRUE(kozu::frame::isPlainBaseName(good)) << good.toStdString();
    }
    const QString tooLong = "a" + longest;
    const QString tooLongWide = longestWide + QChar(0x626B);
    // The last two names look empty or like "..", because the characters around the dots are
    // invisible.
    for (const QString& bad :
         {QString(), QString("."), QString(".."), QString("../x"), QString("/etc/x"),
          QString("a\\b"), QString("c:x"), QString("a/b"), QString("x\ny"), QString("\t"), tooLong,
          tooLongWide, QString::fromUtf8("\u202E"), QString::fromUtf8("\u200B.\u2066.")}) {
        EXPECT_FALSE(kozu::frame::isPlainBaseName(bad)) << bad.toStdString();
    }
}

TEST(FrameTrace, DropsEveryPdfPasswordFromTheParsedJson) {
    const QString traced = kozu::frame::jsonForTrace(QString(
        R"({"Format":"encrypt_pdf","PdfPassword":"s3cret","Inner":{"PdfPassword":"s3cret2"},)"
        R"("List":[{"PdfPassword":"s3cret3"}],"Note":"PdfPassword"})"));
    // "s3cret" is the start of all three passwords, so this one check covers the top level, the
    // nested object and the list.
    EXPECT_FALSE(traced.contains("s3cret")) << traced.toStdString();
    EXPECT_TRUE(traced.contains(R"("Format":"encrypt_pdf")"));
    EXPECT_TRUE(traced.contains(R"("Note":"PdfPassword")"));  // a value is not a key
    // The text breaks off inside the password, so there is no parsed key to remove. The trace
    // gives just the size, here 17 bytes, and none of the content.
    EXPECT_EQ(kozu::frame::jsonForTrace(QString(R"({"PdfPassword":"x)")),
              QString("<17 bytes, not JSON>"));
    EXPECT_EQ(kozu::frame::jsonForTrace(QString()), QString());
}

}  // namespace
