// The bytes of one reply, produced on demand: stray bytes, extra frames and
// the reply frame, with file parts generated from the byte pattern as they
// are read, so that a large file part never sits in memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QVector>

#include <memory>

#include "simrulebook.h"

namespace kozusim {

class ReplyStream {
public:
    // `limit` >= 0: the stream ends after that many bytes.
    ReplyStream(const QByteArray& stray, const QVector<OutFrame>& frames, qint64 limit = -1);

    qint64 size() const { return m_size; }
    qint64 position() const { return m_position; }
    bool atEnd() const { return m_position >= m_size; }
    // True when a frame's file part stops early: nothing follows its last byte.
    bool stopsEarly() const { return m_stopsEarly; }

    // The next bytes, at most `maxBytes`.
    QByteArray read(qint64 maxBytes);

private:
    struct Segment {
        QByteArray literal;  // used when patternLength < 0
        qint64 patternLength = -1;
        std::shared_ptr<QFile> file;  // the bytes come from this file, read in order
        bool invert = false;
        qint64 length() const { return patternLength >= 0 ? patternLength : literal.size(); }
    };
    void addLiteral(const QByteArray& bytes);

    QVector<Segment> m_segments;
    int m_index = 0;
    qint64 m_offsetInSegment = 0;
    qint64 m_size = 0;
    qint64 m_position = 0;
    bool m_stopsEarly = false;
};

}  // namespace kozusim
