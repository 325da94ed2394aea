#pragma once

// Skin style sheets of the main window. The pictures they name live under
// ":/ui/blue/" and ":/ui/red/" (scanner/resources).

#include <QString>
#include <QStringList>

namespace kozu::scanner {

// The rules of a skin (0 blue, 1 red, 2 red without the background picture)
// in the order they are joined; the scan button's rule depends on the
// language key. Empty for any other number: the window then keeps the form's
// own style sheet.
QStringList mainSkinRules(int skin, const QString& languageKey);
// The rules joined without separator.
QString mainSkinSheet(int skin, const QString& languageKey);

}  // namespace kozu::scanner
