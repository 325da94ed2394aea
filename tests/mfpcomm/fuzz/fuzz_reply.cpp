// Feeds arbitrary bytes to what reads a device's reply: the frame reader,
// driven as the exchange drives it (never more than missing() bytes at a
// time, the file part skipped), and every result record read from each
// complete frame's JSON and from the bytes taken as JSON text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpresults.h"

namespace {

using kozu::frame::FrameReader;
using State = FrameReader::State;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// What a record writes is JSON that the records read; a record that read a
// reply, written and read again, writes the same JSON. (One that read nothing
// holds start values, which reading does not give back: an empty text reads
// as its default.)
template <typename Record>
void readRecord(const QString& json) {
    std::unique_ptr<KozuMfpBaseResult> record(new Record(json));
    const QString written = record->ToJson();
    const Record again(written);
    check(again.IsReplyRead());
    if (record->IsReplyRead()) {
        check(again.ToJson() == written);
    }
}

void readRecords(const QString& json) {
    readRecord<KozuMfpScanStartResult>(json);
    readRecord<KozuMfpScanQueryStateResult>(json);
    readRecord<KozuMfpGetFileResult>(json);
    readRecord<KozuMfpGetConfigResult>(json);
    readRecord<KozuMfpGetDeviceStateResult>(json);
    readRecord<KozuMfpPrintStartResult>(json);
    readRecord<KozuMfpCopyStartResult>(json);
    KozuMfpTaskParam(json).GetJson();
    KozuMfpGetFileParam(json).ToJson();
    KozuMfpGetConfigParam(json).ToJson();
    KozuMfpGetDeviceStateParam(json).ToJson();
}

// One frame from `pos`; returns where the next read would start.
qint64 readFrame(const char* bytes, qint64 size, qint64 pos) {
    FrameReader reader;
    while (pos < size) {
        switch (reader.state()) {
            case State::Complete:
                check(reader.json().size() == reader.jsonLength());
                check(qint64(reader.totalLength()) ==
                      kozu::frame::kOverhead + reader.jsonLength() + reader.fileLength());
                readRecords(QString::fromUtf8(reader.json()));
                return pos;
            case State::Broken:
                return pos;
            case State::FilePart: {
                const qint64 skip = qMin(reader.fileLength(), size - pos);
                pos += skip;
                if (pos < size) {
                    reader.fileDone();
                }
                continue;
            }
            default: {
                const qint64 missing = reader.missing();
                check(missing > 0);  // a header state that asks for nothing would stall
                const qint64 n = qMin(missing, size - pos);
                reader.feed(bytes + pos, n);
                pos += n;
                continue;
            }
        }
    }
    if (reader.state() == State::Complete) {
        readRecords(QString::fromUtf8(reader.json()));
    }
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const qint64 length = static_cast<qint64>(size);
    qint64 pos = 0;
    while (pos < length) {
        const qint64 next = readFrame(bytes, length, pos);
        check(next > pos || next == length);
        pos = next;
    }
    readRecords(QString::fromUtf8(bytes, static_cast<int>(size)));
    return 0;
}
