// Expected content of the file parts that the simulated device sends: the
// byte at offset i is the XOR of the eight bytes of i.
#pragma once

#include <QByteArray>
#include <QString>

namespace kozutest {

QByteArray patternBytes(qint64 offset, qint64 length);

// True when the file holds exactly `size` pattern bytes; otherwise `why`
// (when given) tells the size or the first differing offset.
bool fileMatchesPattern(const QString& path, qint64 size, QString* why = nullptr);

}  // namespace kozutest
