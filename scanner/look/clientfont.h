#pragma once

// The client's application font.
//
// The font file is looked up first in the resources, where a packaged build
// may embed it; this tree does not embed it (the CJK font is about 20 MB), so
// the system's Noto Sans CJK file is used, the same design under an open
// licence. Of the families a font collection provides, the simplified Chinese
// one is preferred, else the first.

#include <QString>

namespace kozu::scanner {

inline constexpr const char* kClientFontResource = ":/new/prefix/font/SourceHanSansCN-Medium.otf";
inline constexpr const char* kSystemCjkFontFile =
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Adds the first font file that exists and yields a family to the
// application's font database; returns the chosen family, empty when none.
QString addClientFontFamily();

// Whether the system font stays the application font: in the Windows build
// when the system reports Windows 7; never in the Linux build.
bool keepsSystemFont();

// Makes a font of that family (default size and weight) the application
// font, unless the system font stays; false, with the font unchanged, when it
// stays or no family was found. Needs the GUI application object.
bool applyClientFont();

}  // namespace kozu::scanner
