#pragma once

#include <QString>
#include <QStringList>

// Small text helpers of the print-queue lookup and the device-ID decoder.

// The text before the first `separator` (the whole text when there is none),
// with white space removed at both ends.
QString leftOfSeparator(const QString& text, char separator);

// The first entry of `list` that equals `text` regardless of letter case, in
// the list's own letter case; empty when none does.
QString findInList(const QStringList& list, const QString& text);

// Reads `digits` hexadecimal digits (most significant first) from the
// zero-terminated byte string at `cursor`, moving the cursor past each byte it
// takes. On a byte that is not a digit, the terminating zero included, the
// read ends there: 0 is returned, `ok` stays false and the cursor stands just
// past that byte. A null cursor returns 0 and is not touched.
qint32 readHex(const char*& cursor, bool& ok, int digits);
qint32 readHex2(const char*& cursor, bool& ok);
qint32 readHex4(const char*& cursor, bool& ok);
qint32 readHex6(const char*& cursor, bool& ok);
