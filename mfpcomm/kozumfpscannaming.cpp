#include "kozumfpscannaming.h"

#include "kozumfpframe.h"

namespace kozu::scannaming {

namespace {

const QLatin1String kNumberMark("number");

// The device name from its first '.', or all of it when it has none.
QString fromFirstDot(const QString& deviceName) {
    const int dot = deviceName.indexOf(QLatin1Char('.'));
    return dot < 0 ? deviceName : deviceName.mid(dot);
}

bool isJpeg(const QString& fileFormat) {
    return fileFormat == QLatin1String("jpeg") || fileFormat == QLatin1String("jpg");
}

// Where the extension of `name` begins (its last '.', when that is not the
// first character), or its length when it has none.
int extensionStart(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name.size() : dot;
}

// Length in UTF-16 units of the character at `i`: a surrogate pair is one.
int characterLength(const QString& text, int i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

// The longest beginning of `text`, by whole characters, whose UTF-8 form
// takes at most `bytes` bytes.
QString leadingWithin(const QString& text, int bytes) {
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        const int length = characterLength(text, i);
        const int size = QString(text.constData() + i, length).toUtf8().size();
        if (used + size > bytes) {
            break;
        }
        used += size;
        i += length;
    }
    return text.left(i);
}

int utf8Bytes(const QString& text) {
    return text.toUtf8().size();
}

// `stem`, `suffix` and `extension` in at most kMaxFileNameBytes bytes: the
// stem loses characters from its end down to its first one, then the
// extension from its end.
QString fitted(const QString& stem, const QString& suffix, const QString& extension) {
    constexpr int kMax = frame::kMaxFileNameBytes;
    if (utf8Bytes(stem) + utf8Bytes(suffix) + utf8Bytes(extension) <= kMax) {
        return stem + suffix + extension;
    }
    const int room = kMax - utf8Bytes(suffix) - utf8Bytes(extension);
    QString kept = leadingWithin(stem, room);
    if (!kept.isEmpty() || stem.isEmpty()) {
        return kept + suffix + extension;
    }
    kept = stem.left(characterLength(stem, 0));
    return kept + suffix + leadingWithin(extension, kMax - utf8Bytes(kept) - utf8Bytes(suffix));
}

}  // namespace

bool isHiddenNameCharacter(uint codePoint) {
    switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

QString withoutHiddenCharacters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        // Formatting characters lie outside the first plane as well (tags).
        int length = 1;
        uint codePoint = text.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (!isHiddenNameCharacter(codePoint)) {
            out.append(text.constData() + i, length);
        }
        i += length;
    }
    return out;
}

QString finalName(const QString& base, const QString& sentName, const QString& fileFormat,
                  Rule rule) {
    const QString deviceName = withoutHiddenCharacters(sentName);
    if (!base.contains(kNumberMark)) {
        return fittedName(base + fromFirstDot(deviceName));
    }
    const int baseUnderscore = base.lastIndexOf(QLatin1Char('_'));
    const QString prefix = baseUnderscore < 0 ? base : base.left(baseUnderscore);
    const bool underscoreAfterFirst = deviceName.indexOf(QLatin1Char('_'), 1) > 0;

    QString rest;
    if (rule == Rule::Single && underscoreAfterFirst && isJpeg(fileFormat)) {
        rest = deviceName.mid(deviceName.lastIndexOf(QLatin1Char('_')));
    } else if (rule == Rule::Continuous && underscoreAfterFirst) {
        rest = deviceName.mid(deviceName.indexOf(QLatin1Char('_')));
    } else {
        rest = fromFirstDot(deviceName);
    }
    return fittedName(prefix + rest);
}

QString tavikFinalName(const QString& base, const QString& sentName, bool multiScan,
                       int fileCounter) {
    const QString deviceName = withoutHiddenCharacters(sentName);
    if (!base.contains(kNumberMark)) {
        return fittedName(base + fromFirstDot(deviceName));
    }
    const int baseUnderscore = base.lastIndexOf(QLatin1Char('_'));
    const QString prefix = baseUnderscore < 0 ? base : base.left(baseUnderscore);
    const int underscore = deviceName.indexOf(QLatin1Char('_'));
    if (underscore >= 1) {
        return fittedName(prefix + deviceName.mid(underscore));
    }
    if (!multiScan) {
        return fittedName(prefix + fromFirstDot(deviceName));
    }
    return fittedName(prefix + QLatin1Char('_') + QString::number(fileCounter) +
                      fromFirstDot(deviceName));
}

QString fittedName(const QString& name) {
    const int dot = extensionStart(name);
    return fitted(name.left(dot), QString(), name.mid(dot));
}

QString withSuffix(const QString& name, int n) {
    const int dot = extensionStart(name);
    return fitted(name.left(dot), QStringLiteral("(%1)").arg(n), name.mid(dot));
}

}  // namespace kozu::scannaming
