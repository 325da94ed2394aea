/*
 * Splits a device ID into its key and value items and decodes the status block among them.
 * parseJetMem() collects the items, hands STS to decodeSts(), and then fills in defaults;
 * decodeSts() reads fixed-width hexadecimal fields in order through one shared cursor.
 */
#include "breljetmem.h"

#include <QByteArray>
#include <QDebug>
#include <QStringList>

#include "breltext.h"

namespace {

// Reads one field into `field`; on failure writes the field's text, sets
// the field to 0 and returns false.
template <typename Field>
bool readField(const char*& cursor, int digits, Field& field, const char* failureText) {
    bool ok = false;
    const qint32 value = readHex(cursor, ok, digits);
    field = static_cast<Field>(ok ? value : 0);
    if (!ok) {
        qDebug() << failureText;
    }
    return ok;
}

}  // namespace

bool decodeSts(CbrelJetMem& mem, const QString& sts, quint8 stsOffset) {
    QByteArray block = sts.toUtf8();
    if (block.isEmpty()) {
        return false;
    }
    // With the offset 0x11 this is 0x30 + 0x11 = 0x41, the letter A, so a block of nothing but A
    // is refused.
    const char zeroDigit = static_cast<char>(static_cast<quint8>('0' + stsOffset));
    if (block.count(zeroDigit) == block.size()) {
        return false;
    }
    for (char& c : block) {
        // The cast wraps modulo 256. With the offset 0x11 the text "WA" becomes "F0".
        c = static_cast<char>(static_cast<quint8>(static_cast<quint8>(c) - stsOffset));
    }

    // Taken only after the loop, because changing the array may move its data.
    const char* cursor = block.constData();
    // The || stops at the first bad field; those read before it keep their values in `mem`
    // although the result is false.
    if (!readField(cursor, 4, mem.job_printed_count,
                   "(brel)status_print_count too short or not hex") ||
        !readField(cursor, 2, mem.inprintjob, "(brel)inprintjob too short or not hex")) {
        return false;
    }
    for (int i = 0; i < CbrelJetMem::kStatusByteCount; ++i) {
        bool ok = false;
        const qint32 value = readHex2(cursor, ok);
        mem.status_bytes[i] = static_cast<quint8>(ok ? value : 0);
        if (!ok) {
            qDebug() << "(brel)status_bytes[" << i << "] too short or not hex";
            return false;
        }
    }
    if (!readField(cursor, 2, mem.crum_status, "(brel)crum_status too short or not hex") ||
        !readField(cursor, 4, mem.crum_t_percent, "(brel)crum_t_percent too short or not hex") ||
        !readField(cursor, 4, mem.crum_d_percent, "(brel)crum_d_percent too short or not hex")) {
        return false;
    }
    // The page count at the end is optional.
    bool ok = false;
    const qint32 all = readHex6(cursor, ok);
    // A missing or unreadable count becomes 0 and does not fail the block.
    mem.AllPrintCount = ok ? static_cast<quint32>(all) : 0;
    return true;
}

CbrelJetMem parseJetMem(const QString& deviceId, qint32 kind, quint8 stsOffset) {
    CbrelJetMem mem;
    // Only an undecodable STS or an empty MDL clears this; an ID without any STS item stays valid.
    mem.valid = true;
    const QStringList items = deviceId.split(QLatin1Char(';'));
    for (const QString& item : items) {
        // Only the first colon separates, so "SN:A:B" gives the value "A:B".
        const int colon = item.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString key = item.left(colon).trimmed();
        const QString value = item.mid(colon + 1).trimmed();
        if (key == QLatin1String("MDL")) {
            mem.MDL = value;
        } else if (key == QLatin1String("EX")) {
            mem.EX = value;
        } else if (key == QLatin1String("ROMVER")) {
            mem.ROMVER = value;
        } else if (key == QLatin1String("SN")) {
            mem.SN = value;
        } else if (key == QLatin1String("PXG")) {
            // toInt() gives 0 for text that is no number, which the fallback below then replaces.
            mem.brelPXG = value.toInt();
        } else if (key == QLatin1String("TLL")) {
            mem.brelTLL = value.toInt();
        } else if (key == QLatin1String("STS")) {
            if (!decodeSts(mem, value, stsOffset)) {
                mem.valid = false;
            }
        }
    }
    if (mem.brelPXG < 1) {
        // Without a usable PXG, a kind of 3 gives 3 and a kind of 0 gives the default 1.
        mem.brelPXG = kind < 1 ? kDefaultConsumableKind : kind;
    }
    if (mem.brelTLL < 1) {
        mem.brelTLL = kDefaultLowThresholdPercent;
    }
    if (mem.MDL.isEmpty()) {
        mem.valid = false;
    }
    return mem;
}
