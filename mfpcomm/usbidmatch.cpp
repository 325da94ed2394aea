/*
 * Formats USB ids as text and looks an id up in a text of several ids. The text is first stripped
 * of prefixes and blanks, then compared in steps of four characters.
 */
#include "usbidmatch.h"

namespace kozu::usb {

// Padded with zeros, so 0x3F0 gives "03f0" and fills a whole step of idListNames.
QString idText(quint16 id) {
    return QStringLiteral("%1").arg(id, kIdDigits, 16, QLatin1Char('0'));
}

QString plainIdText(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isSpace()) {
            continue;
        }
        // "0x" is never part of an id: 'x' is no hexadecimal digit.
        if (c == QLatin1Char('0') && at + 1 < text.size() &&
            text.at(at + 1).toLower() == QLatin1Char('x')) {
            // Moves onto the 'x'; the loop's own step then passes it.
            ++at;
            continue;
        }
        plain.append(c);
    }
    return plain;
}

bool idListNames(const QString& text, quint16 id) {
    const QString wanted = idText(id);
    const QString plain = plainIdText(text);
    for (int at = 0; at + kIdDigits <= plain.size(); at += kIdDigits) {
        if (QStringView(plain).mid(at, kIdDigits).compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kozu::usb
