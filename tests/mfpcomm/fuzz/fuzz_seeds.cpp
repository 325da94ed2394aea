// Writes the seed corpus of the reply fuzzer into the folder given as the
// only argument: reply frames and JSON texts built from the tables below.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kConfigJson =
    R"({"ErrorCode":0,"Description":"","ErrorDetails":"","DeviceName":"Norvale.RLU-QJ8.F0001",)"
    R"("ServerVersion":"V2.3.15","MfpModelType":"RLU-QJ8","SystemDt":"2024-05-06 09:30:00",)"
    R"("OsaVersion":"V1.8.2","SeialNumber":"F0001","LocalIp":"127.0.0.1","ModuleIp":"127.0.0.1",)"
    R"("ServicePhone":"400","ServiceAddr":"\u670d\u52a1","ServiceUrl":"http:\/\/x","TraySelect":1})";
// Value types are mixed on purpose of coverage: DetectableMinHeight is written as 2.0 beside an
// integer width, and IsFtpDirOk is the text "false" among real booleans.
const char* const kStateJson =
    R"({"ErrorCode":0,"Description":"","ErrorDetails":"","FeederSource":"a4","PlatenSource":"",)"
    R"("DetectableMinWidth":50,"DetectableMinHeight":2.0,"CurrentMode":"normal","SpecialMode":5,)"
    R"("ActionType":0,"ActionUser":"","DeviceState":"RUN","PrintState":"idle","LastJobError":"",)"
    R"("LastPcPrintId":"","CurrentPcPrintPaperSize":"","DeviceError":0,"DeviceErrorEx":"",)"
    R"("ServiceErr":"","PrintPages":1200,"ScanPages":345,"CopyPages":67,"BwTonerVolumn":80,)"
    R"("CTonerVolumn":0,"MTonerVolumn":0,"YTonerVolumn":0,"TrayManualSize":"",)"
    R"("Tray1PaperSize":"iso-a4","Tray2PaperSize":"","Tray3PaperSize":"","Tray4PaperSize":"",)"
    R"("Tray5PaperSize":"","TraySelect":1,"TrayManuaPages":0,"Tray1CurPages":250,)"
    R"("Tray2CurPages":0,"Tray3CurPages":0,"Tray4CurPages":0,"Tray5CurPages":0,)"
    R"("HasUpdateTar":false,"IsEth0Ok":true,"IsFtpDirOk":"false","IsLock":false,)"
    R"("EnableZFAudit":false,"CanDoTask":true,"MaxLogRows":10000,"CurLogRows":12})";
// PartId is the largest unsigned 32-bit value, which a signed int cannot hold. FileSize says 16 to
// agree with the 16 file bytes of the rows that carry this JSON with a file part.
const char* const kFileJson =
    R"({"ErrorCode":0,"FileName":"IMG_0001.jpg","FileCount":-1,"PartId":4294967295,"FileSize":16})";
const char* const kScanJson =
    R"({"ErrorCode":262,"Description":"\"q\"\\\t","TaskId":"T1","TaskType":7,"State":"SCANNED",)"
    R"("PageCount":2147483647,"FileName":"a\u0000b","PagesPerFile":-2147483648})";

// Rows are filled by position, so a field added or moved here must be changed in every row,
// including those built in main.
struct FrameRow {
    const char* name;
    uint16_t type;
    uint16_t sendType;
    const char* json;
    unsigned fileBytes;
    const char* before;  // stray bytes ahead of the frame
    // Given apart from the pointer because the stray bytes may hold a zero: "\x00\x11\xAA\xAA"
    // measured as a C string would have length 0, not 4.
    size_t beforeLength;
    long totalOverride;  // -1: the true length
    bool badTrailer;
};

const FrameRow kFrames[] = {
    {"config", 0x8004, 0, kConfigJson, 0, "", 0, -1, false},
    {"state", 0x8006, 0, kStateJson, 0, "", 0, -1, false},
    {"state-inverted", 0x8006, 1, kStateJson, 0, "", 0, -1, false},
    {"stale-scan-start", 0x8300, 0, kScanJson, 0, "", 0, -1, false},
    {"get-file", 0x8305, 0, kFileJson, 16, "", 0, -1, false},
    {"get-file-inverted", 0x8305, 1, kFileJson, 16, "", 0, -1, false},
    {"stray-bytes", 0x8006, 0, "{}", 0, "\x00\x11\xAA\xAA", 4, -1, false},
    {"bad-trailer", 0x8004, 0, kConfigJson, 0, "", 0, -1, true},
    {"short-length", 0x8004, 0, "{}", 0, "", 0, 10, false},
    {"long-length", 0x8004, 0, "{}", 0, "", 0, 0x7FFFFFFF, false},
    {"send-type-2", 0x8006, 2, "{}", 0, "", 0, -1, false},
    {"failure-text", 0x0000, 0, "\"net wait for data ready return flase\"", 0, "", 0, -1, false},
    {"empty-json", 0x8304, 0, "", 0, "", 0, -1, false},
    // A GQ-type device's get-file reply: its length field holds the file's
    // size, which its JSON gives too.
    {"gq-get-file", 0x8305, 0, kFileJson, 16, "", 0, 16, false},
};

// The position in this table becomes the seed's file name (json-0 is "{}"), so a text put in the
// middle renames those after it.
const char* const kJsonTexts[] = {
    "{}",
    "[]",
    "5",
    "\"text\"",
    "null",
    "{\"ErrorCode\":1.0}",
    "{\"ErrorCode\":\"262\"}",
    "{\"TraySelect\":2.0,\"TraySelect\":3}",
    "{\"Description\":\"\\uD800\"}",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    "{\"a\":1}x",
    "{\"a\":1,}",
};

// Low byte first, with bits above the sixteenth dropped: 0x8305 goes out as 05 83.
void put16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Low half first, which with put16 gives four little-endian bytes: 0x7FFFFFFF goes out as FF FF FF
// 7F.
void put32(std::string& out, unsigned long v) {
    put16(out, unsigned(v & 0xFFFF));
    put16(out, unsigned((v >> 16) & 0xFFFF));
}

// Lays out stray bytes, AA 55, total length, type, send type, JSON length, JSON, file bytes and
// trailer. The overrides touch just the length field or the trailer, so the rest of a damaged
// frame stays well formed.
std::string frame(const FrameRow& row) {
    std::string json = row.json;
    std::string file;
    for (unsigned i = 0; i < row.fileBytes; ++i) {
        // Computed rather than random, so each run writes the same corpus. The cast keeps the low
        // byte: i = 7 gives 259, stored as 3.
        file += char(i * 37);
    }
    // Only send type 1 inverts the bytes; the row with send type 2 goes out plain. Inverting keeps
    // the sizes, so the lengths below hold either way.
    if (row.sendType == 1) {
        for (char& c : json)
            c = char(~c);
        for (char& c : file)
            c = char(~c);
    }
    // The 14 is the 12 header bytes plus the 2 of the trailer; stray bytes are not counted. For
    // "{}" the true total is 16, which the short-length row replaces with 10.
    const unsigned long total =
        row.totalOverride >= 0 ? unsigned(row.totalOverride) : 14 + json.size() + file.size();
    std::string out(row.before, row.beforeLength);
    out += "\xAA\x55";
    put32(out, total);
    put16(out, row.type);
    put16(out, row.sendType);
    put16(out, unsigned(json.size()));
    out += json + file + (row.badTrailer ? "\x55\x55" : "\x55\xAA");
    return out;
}

// Binary mode keeps newline bytes as they are, and the string is written by its length, zeros
// included. A folder that does not exist leaves the stream failed, and the result is false.
bool write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kozu_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    std::string stream;
    for (const FrameRow& row : kFrames) {
        const std::string bytes = frame(row);
        // The call stands before "&& ok" so that a failed write does not stop later files from
        // being tried, while ok stays false once it has been cleared.
        ok = write(dir, std::string("frame-") + row.name, bytes) && ok;
        stream += bytes;
    }
    ok = write(dir, "frame-stream", stream) && ok;
    // A Tavik multi-file stream: two files of three and one parts, each
    // closed by a frame without a file part, then the end frame; and the
    // same with a bad trailer on an inner frame.
    std::string tavik;
    const FrameRow part{"part", 0x8305, 0, kFileJson, 16, "", 0, -1, false};
    // Same type and JSON as a part; the absent file bytes are the sole difference.
    const FrameRow close{"close", 0x8305, 0, kFileJson, 0, "", 0, -1, false};
    const FrameRow end{"end", 0x8309, 0, "{}", 0, "", 0, -1, false};
    const FrameRow button{"button", 0x8308, 0, "{\"PartId\":0}", 0, "", 0, -1, false};
    tavik += frame(part) + frame(part) + frame(part) + frame(close);
    tavik += frame(part) + frame(close) + frame(button) + frame(end);
    ok = write(dir, "tavik-stream", tavik) && ok;
    FrameRow bad = part;
    bad.badTrailer = true;
    ok =
        write(dir, "tavik-bad-trailer", frame(part) + frame(bad) + frame(close) + frame(end)) && ok;
    int n = 0;
    for (const char* text : kJsonTexts) {
        ok = write(dir, "json-" + std::to_string(n++), text) && ok;
    }
    ok = write(dir, "json-config", kConfigJson) && ok;
    ok = write(dir, "json-state", kStateJson) && ok;
    ok = write(dir, "json-file", kFileJson) && ok;
    ok = write(dir, "json-scan", kScanJson) && ok;
    return ok ? 0 : 1;
}
