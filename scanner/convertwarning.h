#pragma once

// The warning the window shows when a picture conversion could not create its
// file (tiffCovert::cannotOpenFile, reaching the main window through the
// protocol client or the settings dialog).

#include <QString>

namespace kozu::scanner {

// Shows the modal warning box "write File" / "Cannot open file:\n<path>"
// (translated in the context "tiffCovert") over the active window, or the
// main window when none is active, and returns when the user closes it.
// Call it on the GUI thread.
void showCannotOpenFileBox(const QString& path);

}  // namespace kozu::scanner
