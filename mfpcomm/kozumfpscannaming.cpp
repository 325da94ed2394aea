#include "kozumfpscannaming.h"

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
        return base + fromFirstDot(deviceName);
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
    return prefix + rest;
}

QString tavikFinalName(const QString& base, const QString& sentName, bool multiScan,
                       int fileCounter) {
    const QString deviceName = withoutHiddenCharacters(sentName);
    if (!base.contains(kNumberMark)) {
        return base + fromFirstDot(deviceName);
    }
    const int baseUnderscore = base.lastIndexOf(QLatin1Char('_'));
    const QString prefix = baseUnderscore < 0 ? base : base.left(baseUnderscore);
    const int underscore = deviceName.indexOf(QLatin1Char('_'));
    if (underscore >= 1) {
        return prefix + deviceName.mid(underscore);
    }
    if (!multiScan) {
        return prefix + fromFirstDot(deviceName);
    }
    return prefix + QLatin1Char('_') + QString::number(fileCounter) + fromFirstDot(deviceName);
}

QString withSuffix(const QString& name, int n) {
    const QString suffix = QStringLiteral("(%1)").arg(n);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return name + suffix;
    }
    return name.left(dot) + suffix + name.mid(dot);
}

}  // namespace kozu::scannaming
