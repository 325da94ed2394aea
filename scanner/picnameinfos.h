#pragma once

// What the settings dialog asks the main window to add to the names of the
// scanned files, besides the prefix. Passed by value.

#include <QMetaType>

struct PicNameInfos {
    bool bDate = false;    // the date
    bool bTime = false;    // the time
    bool bPicNum = false;  // the picture number
};

Q_DECLARE_METATYPE(PicNameInfos)
