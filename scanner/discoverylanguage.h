#pragma once

// Translation of the discovery windows' forms: the translation file of a
// display language in the program's folder, loaded for one retranslation.

#include <QString>

#include <functional>

namespace kozu::scanner {

// "english" and "russian" (exact comparison) give their own files, any other
// word the Chinese one.
QString discoveryTranslationFile(const QString& language);

// Loads the language's translation file into a translator that lives for
// this call only, installs it, runs `retranslate` and removes it again.
// Returns whether the file loaded; when it did not, the form keeps its
// built-in Chinese texts.
bool retranslateForLanguage(const QString& language, const std::function<void()>& retranslate);

}  // namespace kozu::scanner
