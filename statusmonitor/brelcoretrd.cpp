/*
 * Compares each collected map with the last one reported, so the first signal carries an empty map
 * as its previous state and unchanged rounds emit nothing. The loop ends once sleepSeconds()
 * returns true, after the round in progress is complete.
 */
#include "brelcoretrd.h"

#include <QDebug>
#include <QMetaType>

#include "brelusbprinters.h"

namespace {

constexpr int kPollPauseSeconds = 1;

}  // namespace

void registerStateMapType() {
    qRegisterMetaType<QMap<QString, CbrelState>>("QMap<QString,CbrelState>");
}

CbrelCoreTrd::CbrelCoreTrd(QObject* parent) : CbrelTrd(parent) {}

void CbrelCoreTrd::run() {
    QMap<QString, CbrelState> previous;
    quint64 cycle = 0;
    for (;;) {
        const QMap<QString, CbrelState> current = collectStates();
        if (!statesEqual(previous, current)) {
            qDebug() << "CbrelCoreTrd::run" << QThread::currentThreadId() << cycle;
            emit brelOnChange(previous, current);
            previous = current;
        }
        if (sleepSeconds(kPollPauseSeconds)) {
            break;
        }
        ++cycle;
    }
}
