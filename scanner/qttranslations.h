#pragma once

#include <QString>

namespace kozu::scanner {

// Name of Qt's own translation (file and folder choosers, standard buttons)
// for a display language: "qtbase_zh_CN" for Chinese, "qtbase_ru" for
// Russian, empty for English, which Qt speaks already.
QString qtTranslationFor(const QString& language);

// Loads Qt's own translation for the display language from Qt's translation
// folder and installs it in the application for the rest of the process.
// False when the language needs none or the file is missing.
bool installQtTranslation(const QString& language);

}  // namespace kozu::scanner
