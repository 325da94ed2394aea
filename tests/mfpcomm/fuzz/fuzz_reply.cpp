// Feeds arbitrary bytes to what reads a device's reply: the frame reader,
// driven as the exchange drives it (never more than missing() bytes at a
// time, the file part skipped), and every result record read from each
// complete frame's JSON and from the bytes taken as JSON text; and the Tavik
// stream reader, frame after frame, over reads of varying size; and the HID
// receive road, reply after reply, over reports of varying size.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfphidreply.h"
#include "kozumfpparams.h"
#include "kozumfpresults.h"
#include "kozumfptavikstream.h"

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

// The input as a link: each read hands out at most what was asked, in
// pieces whose sizes follow the input's own bytes.
class InputSource : public kozu::tavik::Source {
public:
    InputSource(const char* bytes, qint64 size) : m_bytes(bytes), m_size(size) {}
    QByteArray read(qint64 max) override {
        check(max > 0);
        const qint64 left = m_size - m_pos;
        if (left <= 0) {
            return QByteArray();
        }
        const qint64 piece = 1 + static_cast<quint8>(m_bytes[m_pos]) % 64;
        const qint64 take = qMin(qMin(max, left), m_pos % 3 == 0 ? piece : max);
        const QByteArray out(m_bytes + m_pos, static_cast<int>(take));
        m_pos += take;
        return out;
    }
    qint64 position() const { return m_pos; }

private:
    const char* m_bytes;
    qint64 m_size;
    qint64 m_pos = 0;
};

// A Tavik stream: frames until the input ends; every frame read whole has
// its JSON as announced and a file part no larger than allowed.
void readTavikStream(const char* bytes, qint64 size) {
    using kozu::tavik::Status;
    InputSource source(bytes, size);
    kozu::tavik::ReadLimits limits;
    limits.budget = 4096;
    for (;;) {
        const qint64 before = source.position();
        kozu::tavik::Frame frame;
        const Status status = kozu::tavik::readFrame(source, frame, nullptr, limits);
        if (status == Status::Nothing) {
            check(source.position() == size);
            return;
        }
        check(source.position() > before);
        if (status == Status::Ok) {
            check(frame.header.size() == kozu::frame::kHeaderSize);
            check(frame.fileLength <= limits.budget);
            readRecords(QString::fromUtf8(frame.json));
        }
    }
}

// The input as a HID device: each read hands out one report of a size
// that follows the input's own bytes, never more than asked.
class InputReports : public KozuMfpClientBase {
public:
    InputReports(const char* bytes, qint64 size) : m_bytes(bytes), m_size(size) {}
    QString getDevicePath() override { return QString(); }
    void setClientExit(bool) override {}
    qint64 WriteData(const char*, qint64) override { return -1; }
    QByteArray ReadData(qint64 max) override {
        const qint64 asked = max > 0 ? max : 2048;
        const qint64 left = m_size - m_pos;
        if (left <= 0) {
            return QByteArray();
        }
        const qint64 report = 1 + (static_cast<quint8>(m_bytes[m_pos]) * 37) % 4096;
        const qint64 take = qMin(qMin(asked, left), m_pos % 2 == 0 ? report : asked);
        const QByteArray out(m_bytes + m_pos, static_cast<int>(take));
        m_pos += take;
        return out;
    }
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return true; }
    void setTimeOut(int, int, int) override {}
    qint64 position() const { return m_pos; }

private:
    const char* m_bytes;
    qint64 m_size;
    qint64 m_pos = 0;
};

// HID replies until the input ends: each reply takes at least one report,
// and a reply read whole is checked like any other. No scan folder is
// given, so a file part is read and dropped.
void readHidReplies(const char* bytes, qint64 size, bool gq) {
    InputReports link(bytes, size);
    kozu::hidreply::ReadContext context;
    context.gq = gq;
    while (link.position() < size) {
        const qint64 before = link.position();
        std::unique_ptr<KozuMfpMessage> reply(kozu::hidreply::readReply(link, context));
        check(link.position() > before);
        if (reply) {
            readRecords(reply->json);
        }
    }
    check(!kozu::hidreply::readReply(link, context));
}

}  // namespace

// The receive roads log what they meet; the fuzzer does not need to read it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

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
    readTavikStream(bytes, length);
    readHidReplies(bytes, length, size % 2 == 1);
    return 0;
}
