#pragma once

// What the user is told, in the interface language, when scanned pages could
// not be enlarged: the 1200 dpi output of a scan, whose 600 dpi pages are then
// kept and listed, and the enlargement of a joined identity card, which then
// keeps its scanned size. A missing image tool is named by its path.

#include <QString>

#include "protocol/deviceerrortexts.h"

namespace kozu::scanner {

// What the kept 600 dpi pages are: the files of the format asked for, or the
// device's JPEG files where a TIFF or PDF was to be made from them.
enum class KeptPages { AsAsked, DeviceJpeg };

// The 1200 dpi output was not made; `missingTool` is the path of the image
// tool when it is missing, empty when the enlargement itself failed.
QString dpi1200NotMadeNotice(TextLanguage language, const QString& missingTool,
                             KeptPages kept = KeptPages::AsAsked);

// The joined identity card was not enlarged; `missingTool` as above.
QString idCardNotEnlargedNotice(TextLanguage language, const QString& missingTool);

}  // namespace kozu::scanner
