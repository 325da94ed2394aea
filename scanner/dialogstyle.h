#pragma once

// The style-sheet loader of the small process-wide dialogs (continue,
// cancel).

#include <QString>

class QWidget;

namespace kozu::scanner {

// The file's words joined by line breaks become the window's style sheet,
// and the seven characters from index 20 name its palette colour. False,
// with nothing changed, when the file cannot be opened.
bool loadDialogStyle(QWidget* window, QString const& path);

}  // namespace kozu::scanner
