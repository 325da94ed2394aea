/*
 * Makes small input files for the tests and reads simple facts back from PDF output. JPEG goes
 * through Qt's writer, while TIFF is put together byte by byte in one array and saved at the end,
 * because its directories hold offsets into data already laid down. The little-endian helpers
 * append to that array, and one of them goes back to fill in an offset that was unknown earlier.
 * PDF facts come from a text search, not from a parser.
 */
#include "testpictures.h"

#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>

namespace kozutest {
namespace {

// TIFF field types and tags of a baseline RGB picture.
constexpr quint16 kShort = 3;
constexpr quint16 kLong = 4;
constexpr quint16 kTagWidth = 256;
constexpr quint16 kTagLength = 257;
constexpr quint16 kTagBitsPerSample = 258;
constexpr quint16 kTagCompression = 259;
constexpr quint16 kTagPhotometric = 262;
constexpr quint16 kTagStripOffsets = 273;
constexpr quint16 kTagSamplesPerPixel = 277;
constexpr quint16 kTagRowsPerStrip = 278;
constexpr quint16 kTagStripByteCounts = 279;
constexpr quint16 kTagPlanarConfig = 284;
// Must equal the number of entries writeTiff puts in each directory, nine through entry() and one
// by hand; a reader uses it to find the next-directory offset behind them.
constexpr quint16 kEntries = 10;

// Low byte first, to match the "II" mark in the header: 258 becomes the bytes 2, 1.
void put16(QByteArray& out, quint16 value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((value >> shift) & 0xff));
    }
}

// Overwrites four bytes that must already be in the array, in the same byte order as put32.
void set32(QByteArray& out, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Appends one 12-byte directory entry with a count of 1. A short value fills the first half of the
// four-byte value field and needs two zero bytes after it, or the following entries would shift.
void entry(QByteArray& out, quint16 tag, quint16 type, quint32 value) {
    put16(out, tag);
    put16(out, type);
    put32(out, 1);
    if (type == kShort) {
        put16(out, static_cast<quint16>(value));
        put16(out, 0);
    } else {
        put32(out, value);
    }
}

// TIFF wants directories and out-of-line values at even offsets.
void padToWord(QByteArray& out) {
    if (out.size() % 2 != 0) {
        out.append('\0');
    }
}

}  // namespace

QImage plainPicture(int width, int height, const QColor& colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The format is named outright, so the file's ending does not matter. JPEG is lossy, so pixels
// read back may differ slightly.
bool writeJpeg(const QString& path, const QImage& picture) {
    QImageWriter writer(path, "jpg");
    return writer.write(picture);
}

bool writeTiff(const QString& path, const QVector<QImage>& pages) {
    QByteArray out("II", 2);
    put16(out, 42);
    // Remembers where the offset of the next directory belongs: byte 4 at first, later the end of
    // the previous directory.
    int nextIfdAt = out.size();
    put32(out, 0);
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const quint32 rowBytes = static_cast<quint32>(rgb.width()) * 3;
        const quint32 dataAt = static_cast<quint32>(out.size());
        // Rows are copied one at a time because QImage pads its lines to four bytes and the TIFF
        // strip must be packed: a width of 5 takes 15 bytes from a 16-byte line.
        for (int y = 0; y < rgb.height(); ++y) {
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                       static_cast<int>(rowBytes));
        }
        padToWord(out);
        // Three 16-bit values need 6 bytes and do not fit an entry's value field, so they are
        // stored apart and referred to by offset.
        const quint32 bitsAt = static_cast<quint32>(out.size());
        put16(out, 8);
        put16(out, 8);
        put16(out, 8);
        padToWord(out);
        // Links this directory into the chain. For a first page of 5 by 1, the pixels end at 23,
        // padding gives 24, the sample sizes end at 30, and 30 goes into byte 4.
        set32(out, nextIfdAt, static_cast<quint32>(out.size()));
        put16(out, kEntries);
        entry(out, kTagWidth, kLong, static_cast<quint32>(rgb.width()));
        entry(out, kTagLength, kLong, static_cast<quint32>(rgb.height()));
        // Written by hand because entry() fixes the count at 1 and this tag needs 3. Entries must
        // stay in ascending tag order.
        put16(out, kTagBitsPerSample);
        put16(out, kShort);
        put32(out, 3);
        put32(out, bitsAt);
        entry(out, kTagCompression, kShort, 1);
        entry(out, kTagPhotometric, kShort, 2);
        entry(out, kTagStripOffsets, kLong, dataAt);
        entry(out, kTagSamplesPerPixel, kShort, 3);
        entry(out, kTagRowsPerStrip, kLong, static_cast<quint32>(rgb.height()));
        entry(out, kTagStripByteCounts, kLong, rowBytes * static_cast<quint32>(rgb.height()));
        entry(out, kTagPlanarConfig, kShort, 1);
        // The zero ends the chain unless another page fills it in.
        nextIfdAt = out.size();
        put32(out, 0);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

bool writeGarbage(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("this is not a picture") > 0;
}

// A file that cannot be opened gives the defaults: not a PDF, no pages, no sizes.
PdfFacts readPdfFacts(const QString& path) {
    PdfFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return facts;
    }
    const QByteArray bytes = file.readAll();
    facts.isPdf = bytes.startsWith("%PDF-");
    // Page objects are written as plain text; only their content streams are
    // compressed.
    const QString text = QString::fromLatin1(bytes.constData(), bytes.size());
    // The lookahead keeps the page tree's "/Type /Pages" from being counted as a page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    facts.pages = static_cast<int>(text.count(page));
    static const QRegularExpression box(QStringLiteral(
        "/MediaBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s*\\]"));
    auto it = box.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Width and height are differences of opposite corners, so a box of 10 10 110 210 gives
        // 100 by 200.
        facts.mediaBoxes << QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                   m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    return facts;
}

}  // namespace kozutest
