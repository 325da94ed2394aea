/*
 * Reads a window's place, frame and stacking order by running the X command-line tools and picking
 * numbers out of their text. The two queries go through xTool, whose empty result on failure turns
 * into an empty id list or a state with an invalid client area, so callers can poll until the
 * window appears. Nothing is cached: each call starts the tools again.
 */
#include "xwindowstate.h"

#include <QProcess>
#include <QRegularExpression>

namespace kozutest {

namespace {

constexpr int kToolWaitMs = 10000;

// The first number after `label` in a tool's output, or -1.
int numberAfter(const QString& text, const QString& label) {
    const QRegularExpression pattern(QRegularExpression::escape(label) +
                                     QStringLiteral("\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

QString xTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // This is also false when the program could not start. The second wait lets the killed process
    // end before the QProcess object is destroyed.
    if (!process.waitForFinished(kToolWaitMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QList<quint64> xWindowIds(const QString& xpropLine) {
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    auto it = hex.globalMatch(xpropLine);
    while (it.hasNext()) {
        // Base 16 accepts the leading 0x, so the match needs no trimming.
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    }
    return ids;
}

QList<quint64> xStackingOrder() {
    return xWindowIds(
        xTool(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

XWindowState xWindowState(quint64 window) {
    XWindowState state;
    const QString id = QString::number(window);
    const QString info = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    // A window that is unmapped or gone keeps the default state, with framed false.
    if (!info.contains(QLatin1String("Map State: IsViewable"))) {
        return state;
    }
    state.client = QRect(numberAfter(info, QStringLiteral("Absolute upper-left X:")),
                         numberAfter(info, QStringLiteral("Absolute upper-left Y:")),
                         numberAfter(info, QStringLiteral("Width:")),
                         numberAfter(info, QStringLiteral("Height:")));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QStringList extents =
        xTool(QStringLiteral("xprop"),
              {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','));
    // Without the property xprop prints no '=', so the split gives one empty part and framed stays
    // false.
    if (extents.size() == 4) {
        // QMargins takes left, top, right, bottom, hence the swapped middle indexes: "1, 2, 30, 4"
        // gives top 30 and right 2.
        state.frame = QMargins(extents.at(0).trimmed().toInt(), extents.at(2).trimmed().toInt(),
                               extents.at(1).trimmed().toInt(), extents.at(3).trimmed().toInt());
        state.framed = true;
    }
    return state;
}

}  // namespace kozutest
