#pragma once

#include <QThread>

// Base of the monitor's threads: the interruptible sleep. One mutex, one wait
// condition and one stop flag serve every such thread of the process; the
// stop, once requested, holds for the rest of the process.
class CbrelTrd : public QThread {
    Q_OBJECT

public:
    explicit CbrelTrd(QObject* parent = nullptr);

    // Sleeps `seconds` seconds. True when the sleep was ended by
    // wakeSleepers() or a stop had already been requested; false when the
    // time ran out.
    static bool sleepSeconds(int seconds);

    // Requests the stop and wakes every thread in sleepSeconds().
    static void wakeSleepers();

    // Test seams: the length of one second of sleepSeconds() (0 or more
    // milliseconds; ULONG_MAX waits until woken), the number of threads
    // waiting in sleepSeconds() right now, and withdrawing the stop so that
    // the next test can start threads again.
    static void setSecondForTests(unsigned long milliseconds);
    static int sleepersForTests();
    static void clearStopForTests();
};
