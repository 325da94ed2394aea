// Feeds arbitrary bytes to what reads a device's reply: the frame reader,
// driven as the exchange drives it (never more than missing() bytes at a
// time, the file part skipped), and every result record read from each
// complete frame's JSON and from the bytes taken as JSON text; and the Tavik
// stream reader, frame after frame, over reads of varying size; the HID
// receive road, reply after reply, over reports of varying size; and the
// libusb receive road, reply after reply, over transfers of varying size,
// with its file parts stored in a scan folder of its own, and its one-transfer
// decoding.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfphidreply.h"
#include "kozumfplibusbreply.h"
#include "kozumfpparams.h"
#include "kozumfpresults.h"
#include "kozumfptavikstream.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"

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
    kozu::frame::jsonForTrace(json);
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

// The input as a USB device: each read hands out one HID report or one bulk
// transfer, of a size that follows the input's own bytes, never more than
// asked.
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

// The libusb road's scan folder, inside a folder of its own: nothing may
// appear beside it.
struct ScanFolder {
    QTemporaryDir outer;
    QString path = outer.filePath(QStringLiteral("scan"));
    ScanFolder() { check(outer.isValid() && QDir().mkpath(path)); }

    QStringList files() const { return QDir(path).entryList(QDir::Files | QDir::Hidden); }
    void empty() const {
        for (const QString& name : files()) {
            check(QFile::remove(QDir(path).filePath(name)));
        }
    }
    void checkNothingBeside() const {
        const QStringList beside =
            QDir(outer.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        check(beside == QStringList{QStringLiteral("scan")});
    }
};

ScanFolder* g_scanFolder = nullptr;

// libusb replies until the input ends, with the read context that `variant`
// picks. Each reply takes at least one transfer; what a reply leaves in the
// scan folder is the file it names (a get-file reply), or nothing (another
// reply, whose file part is dropped; no reply; a failure).
void readLibusbReplies(const char* bytes, qint64 size, unsigned variant) {
    InputReports link(bytes, size);
    kozu::libusbreply::ReadContext context;
    context.gq = (variant & 1) != 0;
    context.onlyRead = (variant & 2) != 0;
    context.deviceType = (variant & 4) != 0 ? kozu::kDeviceTypeTavik : 0;
    context.scanFolder = (variant & 8) != 0 ? QString() : g_scanFolder->path;
    while (link.position() < size) {
        const qint64 before = link.position();
        g_scanFolder->empty();
        std::unique_ptr<KozuMfpMessage> reply(kozu::libusbreply::readReply(link, context));
        check(link.position() > before);
        const QStringList files = g_scanFolder->files();
        g_scanFolder->checkNothingBeside();
        check(files.size() <= 1);
        if (!reply || reply->type == 0) {
            check(files.isEmpty());
            continue;
        }
        check(reply->filePath.isEmpty());
        if (!files.isEmpty()) {
            check(reply->type == KozuMfpMsgGetFile &&
                  files == QStringList{KozuUtil::ParseJsonValue(reply->json, "FileName")});
        }
        readRecords(reply->json);
    }
    check(!kozu::libusbreply::readReply(link, context));
}

// One transfer taken as one frame: what it yields lies within the transfer.
void decodeOneTransfer(const char* bytes, qint64 size) {
    const QByteArray transfer(bytes, static_cast<int>(size));
    const kozu::libusbreply::OnlyReadFrame frame = kozu::libusbreply::decodeOnlyRead(transfer);
    if (!frame.framed) {
        check(frame.json.isEmpty() && frame.fileBytes.isEmpty());
        return;
    }
    check(frame.json.size() + frame.fileBytes.size() <=
          qMax<qint64>(0, size - kozu::frame::kHeaderSize));
    readRecords(QString::fromUtf8(frame.json));
}

}  // namespace

// The receive roads log what they meet; the fuzzer does not need to read it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    g_scanFolder = new ScanFolder();  // lives as long as the process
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
    readLibusbReplies(bytes, length, static_cast<unsigned>(size % 16));
    decodeOneTransfer(bytes, length);
    return 0;
}
