#pragma once

// Keeps a window's layout steady while texts in it change: a button that
// switches between known texts keeps the width of the widest, a one-line
// status field shows the start of a new text, and a word-wrapped label keeps
// the height all its lines need.

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kozu::scanner {

// Gives `button` the minimum width that the widest of `texts` needs (with
// its icon, font and style), so that switching between them does not move
// the columns around it. Its text is left as it was.
void holdWidthForTexts(QPushButton& button, const QStringList& texts);

// Sets a one-line field's text and shows its start: a line edit puts its
// cursor, and with it the visible part, at the end of a new text.
void setTextShowingStart(QLineEdit& line, const QString& text);

// Keeps the word-wrapped `label` from being squeezed below the height that
// all its lines need at its width: when its text, font or width changes and
// its layout gives it less, that height becomes its minimum (and the window
// grows for it where nothing else can give way).
void keepWrappedHeight(QLabel& label);

}  // namespace kozu::scanner
