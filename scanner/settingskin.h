#pragma once

// Skin style sheets of the settings dialog. The pictures they name live under
// ":/ui/blue/" and ":/ui/red/" (scanner/resources).

#include <QString>
#include <QStringList>

namespace kozu::scanner {

// Skin numbers of the settings store.
inline constexpr int kSkinBlue = 0;
inline constexpr int kSkinRedLogo = 1;  // red with the maker's logo
inline constexpr int kSkinRed = 2;      // red without the logo

// The rules of a skin in the order they are joined; empty for any other
// number (the dialog then keeps the form's own sheets).
QStringList settingSkinRules(int skin);
// The rules joined without separator.
QString settingSkinSheet(int skin);

}  // namespace kozu::scanner
