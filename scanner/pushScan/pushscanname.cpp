/*
 * Turns the name text sent by a device into a path below the save folder, and decides which peer
 * address may push. pushFilePath first has splitPushName cut the text into base, file name and
 * extension, then passes each piece through replaceReserved before it joins the path.
 * isPushPeerAllowed stands apart and compares addresses only. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "pushscanname.h"

#include "kozumfpscannaming.h"

namespace kozu::scanner::push {

namespace {

// Digits of a JPEG file's base that the Linux build keeps in its name.
constexpr int kBaseTailLength = 4;

int lastSeparator(const QString& text) {
    return qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
}

int firstSeparator(const QString& text) {
    const int slash = text.indexOf(QLatin1Char('/'));
    const int backslash = text.indexOf(QLatin1Char('\\'));
    if (slash < 0) {
        return backslash;
    }
    return backslash < 0 ? slash : qMin(slash, backslash);
}

bool isReserved(QChar c) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    return reserved.contains(c);
}

}  // namespace

PushName splitPushName(const QString& nameText) {
    PushName name;
    const QStringList parts = nameText.split(QLatin1Char('.'));
    name.base = parts.value(0);
    // With no separator lastSeparator gives -1, so the whole base is kept. "a/b.jpg/x" gives base
    // "a/b", file name "b" and extension "jpg".
    name.fileName = name.base.mid(lastSeparator(name.base) + 1);
    name.extension = parts.value(1);
    const int cut = firstSeparator(name.extension);
    if (cut >= 0) {
        name.extension = name.extension.left(cut);
    }
    return name;
}

QString replaceReserved(const QString& text) {
    // The scan roads drop the same characters from the names they make.
    QString out = kozu::scannaming::withoutHiddenCharacters(text);
    for (QChar& c : out) {
        if (isReserved(c)) {
            c = QLatin1Char('_');
        }
    }
    return out;
}

QString pushFilePath(const QString& saveFolder, const QString& nameText, const QDateTime& now,
                     bool timeStamped) {
    const PushName name = splitPushName(nameText);
    const QString timeText = now.toString(QLatin1String(kTimeNameFormat));
    const QString extension = replaceReserved(name.extension);
    const QString dotExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;

    if (timeStamped) {
        const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
        const QString tail =
            jpeg ? replaceReserved(name.fileName).right(kBaseTailLength) : QString();
        // The four-argument arg() fills all places in one pass, so a "%2" inside the save folder
        // text is not replaced. The tail is empty for other files, whose names then end in
        // "_push_" before the dot.
        return QStringLiteral("%1_%2_%3_%4")
                   .arg(saveFolder, timeText, QStringLiteral("push"), tail) +
               dotExtension;
    }

    QString fileName = replaceReserved(name.fileName);
    // A text such as ".jpg" has an empty base and is stored under the time text, with its
    // extension kept.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        fileName = timeText;
    }
    return saveFolder + fileName + dotExtension;
}

bool isPushPeerAllowed(const QHostAddress& peer, const QString& deviceIp) {
    const QHostAddress device(deviceIp.trimmed());
    // Device text that does not parse as an address gives a null address, which refuses every
    // peer.
    if (device.isNull() || peer.isNull()) {
        return false;
    }
    bool peerIsV4 = false;
    bool deviceIsV4 = false;
    const quint32 peerV4 = peer.toIPv4Address(&peerIsV4);
    const quint32 deviceV4 = device.toIPv4Address(&deviceIsV4);
    // When just one side has an IPv4 form the two cannot be the same device, so the peer is
    // refused.
    if (peerIsV4 || deviceIsV4) {
        return peerIsV4 && deviceIsV4 && peerV4 == deviceV4;
    }
    return peer.isEqual(device, QHostAddress::StrictConversion);
}

}  // namespace kozu::scanner::push
