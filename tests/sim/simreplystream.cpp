/*
 * Lays out frames as a list of segments and hands out their bytes in pieces of the size the caller
 * asks for. The constructor turns headers, JSON and trailers into literal segments and file parts
 * into segments that hold just a length and perhaps an open file. read() then walks the list once,
 * forwards, with m_index and m_offsetInSegment as its place; it cannot go back.
 */
#include "simreplystream.h"

#include <cstring>

#include "simframe.h"
#include "simpattern.h"

namespace kozusim {

ReplyStream::ReplyStream(const QByteArray& stray, const QVector<OutFrame>& frames, qint64 limit) {
    addLiteral(stray);
    for (const OutFrame& frame : frames) {
        const QByteArray json = frame.json.left(kMaxJsonBytes);
        const qint64 fileSize = qMax<qint64>(frame.fileSize, 0);
        // The announced length counts the full file size even when stopAfter sends less, so the
        // receiver is left waiting for the rest.
        const quint32 total =
            frame.totalLength.value_or(quint32(kFrameOverhead + json.size() + fileSize));
        const bool invert = frame.sendType == kSendInverted;
        addLiteral(encodeHeader(total, frame.type, frame.sendType, quint16(json.size())) +
                   (invert ? inverted(json) : json));
        const bool stops = frame.stopAfter >= 0;
        // A stopAfter beyond the file size sends the whole file part, but still ends the stream
        // without a trailer.
        const qint64 fileBytes = stops ? qMin(frame.stopAfter, fileSize) : fileSize;
        if (fileBytes > 0) {
            Segment file;
            file.patternLength = fileBytes;
            file.invert = invert;
            if (!frame.filePath.isEmpty()) {
                file.file = std::make_shared<QFile>(frame.filePath);
                file.file->open(QIODevice::ReadOnly);
                file.file->seek(frame.fileOffset);
            }
            m_segments.append(file);
            m_size += fileBytes;
        }
        if (stops) {
            m_stopsEarly = true;
            break;
        }
        addLiteral(frame.trailer.value_or(QByteArray("\x55\xAA", 2)));
    }
    // Just the size shrinks; the segments stay, and read() never gets to the part behind the
    // limit.
    if (limit >= 0 && limit < m_size) {
        m_size = limit;
    }
}

void ReplyStream::addLiteral(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    // Neighbouring literals are joined: a trailer and the next frame's header become one segment.
    if (!m_segments.isEmpty() && m_segments.last().patternLength < 0) {
        m_segments.last().literal += bytes;
    } else {
        Segment segment;
        segment.literal = bytes;
        m_segments.append(segment);
    }
    m_size += bytes.size();
}

QByteArray ReplyStream::read(qint64 maxBytes) {
    const qint64 want = qMin(maxBytes, m_size - m_position);
    QByteArray out;
    if (want <= 0) {
        return out;
    }
    out.resize(int(want));
    qint64 filled = 0;
    while (filled < want) {
        const Segment& segment = m_segments.at(m_index);
        // Stops at the segment's end or at the wanted count, whichever is nearer: with 30 bytes
        // left in the segment and 100 wanted, the loop takes 30 and goes on in the next one.
        const qint64 take = qMin(segment.length() - m_offsetInSegment, want - filled);
        char* dst = out.data() + filled;
        if (segment.file) {
            // A file that is shorter than announced goes on as zero bytes.
            const qint64 got = segment.file->read(dst, take);
            // read() gives -1 on an error, which counts as 0 bytes here. The zeros are put in
            // before the inversion, so an inverted frame inverts them too.
            if (got < take) {
                memset(dst + qMax<qint64>(got, 0), 0, size_t(take - qMax<qint64>(got, 0)));
            }
            if (segment.invert) {
                invertInPlace(dst, take);
            }
        } else if (segment.patternLength >= 0) {
            // The offset goes along so that the pattern continues across reads of different sizes.
            fillPattern(dst, quint64(m_offsetInSegment), take);
            if (segment.invert) {
                invertInPlace(dst, take);
            }
        } else {
            memcpy(dst, segment.literal.constData() + m_offsetInSegment, size_t(take));
        }
        filled += take;
        m_offsetInSegment += take;
        if (m_offsetInSegment == segment.length()) {
            ++m_index;
            m_offsetInSegment = 0;
        }
    }
    m_position += want;
    return out;
}

}  // namespace kozusim
