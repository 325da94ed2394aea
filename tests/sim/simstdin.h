// Reads control lines from standard input without blocking the event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace kozusim {

class StdinLines : public QObject {
    Q_OBJECT
public:
    explicit StdinLines(QObject* parent = nullptr);

signals:
    void line(const QByteArray& text);
    void endOfInput();

private:
    void onReadable();

    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

}  // namespace kozusim
