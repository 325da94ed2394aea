/*
 * Cuts and looks up text for the queue mapping, and reads fixed-width hexadecimal numbers from a
 * byte string. The fixed-width readers all go through readHex, which shares the caller's cursor so
 * that successive reads continue where the last one stopped.
 */
#include "breltext.h"

QString leftOfSeparator(const QString& text, char separator) {
    const int at = text.indexOf(QLatin1Char(separator), 0, Qt::CaseSensitive);
    return (at < 0 ? text : text.left(at)).trimmed();
}

QString findInList(const QStringList& list, const QString& text) {
    for (const QString& entry : list) {
        if (entry.compare(text, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return QString();
}

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

qint32 readHex(const char*& cursor, bool& ok, int digits) {
    ok = false;
    if (cursor == nullptr) {
        return 0;
    }
    quint32 value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = *cursor;
        // Advances before the digit is checked, so after a failure on the terminating zero the
        // cursor is already beyond the string and must not be read from again.
        ++cursor;
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return 0;
        }
        // "1F" gives 1 * 16 + 15 = 31. Eight digits fill the 32 bits, so "FFFFFFFF" returns -1;
        // with more, the leading digits are lost.
        value = value * 16 + static_cast<quint32>(digit);
    }
    ok = true;
    return static_cast<qint32>(value);
}

qint32 readHex2(const char*& cursor, bool& ok) {
    return readHex(cursor, ok, 2);
}

qint32 readHex4(const char*& cursor, bool& ok) {
    return readHex(cursor, ok, 4);
}

qint32 readHex6(const char*& cursor, bool& ok) {
    return readHex(cursor, ok, 6);
}
