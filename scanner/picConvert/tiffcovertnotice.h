#pragma once

// The warning that tells the user a converted file could not be created.

#include <QString>

namespace kozu::scanner::picconvert {

// Shows the modal warning box "write File" / "Cannot open file:\n<path>"
// (translated in the context "tiffCovert"). On the GUI thread it is shown at
// once and returns when the user closes it; from any other thread it is
// queued to the GUI thread and this returns at once. Without a widget
// application nothing is shown.
void showCannotOpenFile(const QString& path);

}  // namespace kozu::scanner::picconvert
