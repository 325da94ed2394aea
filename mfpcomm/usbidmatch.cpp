#include "usbidmatch.h"

namespace kozu::usb {

QString idText(quint16 id) {
    return QStringLiteral("%1").arg(id, kIdDigits, 16, QLatin1Char('0'));
}

bool idListNames(const QString& text, quint16 id) {
    const QString wanted = idText(id);
    for (int at = 0; at + kIdDigits <= text.size(); at += kIdDigits) {
        if (QStringView(text).mid(at, kIdDigits).compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kozu::usb
