#pragma once

// How the client reads its yes/no switches from ini texts.

#include <QString>

namespace kozu::scanner {

// The yes-text rule: on exactly when the text, upper-cased, is "YES"
// (surrounding spaces make it off).
inline bool isYesText(const QString& text) {
    return text.toUpper() == QLatin1String("YES");
}

// [Log] LogManage alone is case-sensitive: logging is on only for "Yes".
inline bool isLogManageOn(const QString& text) {
    return text == QLatin1String("Yes");
}

}  // namespace kozu::scanner
