#include "breltextdump.h"

#include <QDebug>

namespace {

// The value as a debug stream in its default mode writes it. The stream
// writes straight into a string, so no text passes through an 8-bit
// encoding; the text ends at a zero character should one ever reach it.
template <typename T>
QString streamed(const T& value) {
    QString text;
    {
        QDebug stream(&text);
        stream << value;
    }
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

template <typename T>
QString dumpMap(const QMap<QString, T>& map) {
    QString text = QStringLiteral("{\n");
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        text += QStringLiteral("  ") + toText(it.key()) + QStringLiteral(" : ") +
                toText(it.value()) + QStringLiteral("  \n");
    }
    text += QStringLiteral("}\n");
    return text;
}

}  // namespace

QString toText(const CbrelUsbDevKnInfo& value) {
    return streamed(value);
}

QString toText(const CbrelJetMem& value) {
    return streamed(value);
}

QString toText(const CbrelState& value) {
    return streamed(value);
}

QString toText(const QString& value) {
    return streamed(value);
}

QString mapToText(const QMap<QString, CbrelUsbDevKnInfo>& map) {
    return dumpMap(map);
}

QString mapToText(const QMap<QString, QString>& map) {
    return dumpMap(map);
}

QString mapToText(const QMap<QString, CbrelState>& map) {
    return dumpMap(map);
}
