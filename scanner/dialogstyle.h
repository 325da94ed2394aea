#pragma once

// Helpers of the small process-wide dialogs (continue, cancel, identity-card
// tips): their style-sheet loader, and their owner while they are shown.

#include <QString>

class QWidget;

namespace kozu::scanner {

// The file's words joined by line breaks become the window's style sheet,
// and the seven characters from index 20 name its palette colour. False,
// with nothing changed, when the file cannot be opened.
bool loadDialogStyle(QWidget* window, QString const& path);

// Shows a parentless dialog as owned by (transient for) `owner`'s window, so
// that a window manager keeps it above that window.
void showOwnedBy(QWidget* dialog, QWidget* owner);

}  // namespace kozu::scanner
