// What the X server and the window manager hold about a window, read with
// the X tools (xprop, xwininfo), for tests that run under a real window
// manager. Qt's own geometry runs ahead of the server's after a move and
// knows nothing of the window manager's frame or lists: a test waits for
// these states before it takes a picture or clicks.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kozutest {

// What an X tool prints, or nothing when it fails or does not end in time.
QString xTool(const QString& program, const QStringList& arguments);

// The window ids an xprop line names, in order.
QList<quint64> xWindowIds(const QString& xpropLine);

// The window manager's windows, bottom to top (_NET_CLIENT_LIST_STACKING).
QList<quint64> xStackingOrder();

struct XWindowState {
    // The client area on the screen; invalid when the window is not there.
    QRect client;
    // The frame round it, once the window manager has set it
    // (_NET_FRAME_EXTENTS; all zero for a window without decorations).
    QMargins frame;
    bool framed = false;

    QRect frameRect() const { return client.marginsAdded(frame); }
};

XWindowState xWindowState(quint64 window);

}  // namespace kozutest
