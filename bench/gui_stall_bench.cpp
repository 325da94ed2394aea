// How long the main window's GUI thread ever stalls during real scan jobs,
// and how much memory the client needs as the page count grows. The real
// main window runs offscreen against the simulated device; a 1 ms timer on
// the GUI thread measures how late each tick comes (a stall is the time
// between two ticks beyond the interval). Each job runs in a process of its
// own, so that its peak resident memory is its own:
//
// - 50 pages 600 dpi JPEG, 20-page 300 dpi TIFF, 20-page PDF and a
//   continuous platen series of 10 pages: longest and 99th-percentile stall;
// - 20 and 100 pages of 300 dpi TIFF, 50 and 200 pages of 600 dpi JPEG: the
//   process's peak memory, and the ratio of the larger job to the smaller.
//
//   bench_gui_stall            all jobs (run it inside a network namespace
//                              with lo up; the larger jobs take minutes)
//   bench_gui_stall --job PAGES DPI FORMAT [platen]   one job, in this process
//
// KOZU_STALL_TRACE_MS=N prints the window thread's stack to stderr whenever
// it has not ticked for N ms (see stalltrace below). The simulated device
// runs below the window's priority: it stands for another machine.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <execinfo.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"

namespace {

constexpr int kTickMs = 1;
// Nice value of the window's thread while it is measured.
constexpr int kRaisedNice = -10;
// The simulated device stands for another machine: its threads (making the
// pages) run this many nice steps lower, so that its work does not show as
// the window's stalls.
constexpr int kDeviceNiceSteps = 10;
constexpr int kLowestNice = 19;
constexpr int kIdleMs = 2000;
// How long a continuous series may wait for the continue dialog.
constexpr int kDialogWaitMs = 120000;
constexpr int kJobWaitMs = 30 * 60 * 1000;
constexpr int kContinuousPages = 10;
// The growth the memory figures are measured against.
constexpr double kMemoryGrowthLimit = 1.5;

// The stall tracer (KOZU_STALL_TRACE_MS=N): a thread of its own watches the
// probe's ticks, and when the window's thread has not ticked for N ms it
// prints that thread's stack (once a stall) to stderr, to find what runs on
// the window's thread meanwhile. Resolve the "(+0x...)" offsets with
// addr2line -f -C -e <binary>.
namespace stalltrace {

constexpr int kMaxFrames = 64;
constexpr int kWatchPeriodMs = 2;
constexpr int kSignalWaitMs = 200;
std::atomic<qint64> g_lastTickUs{0};
std::atomic<int> g_frameCount{-1};
void* g_frames[kMaxFrames];

qint64 nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void onSignal(int) {
    g_frameCount.store(backtrace(g_frames, kMaxFrames));
}

class Tracer {
public:
    explicit Tracer(int thresholdMs) : m_thresholdUs(qint64(thresholdMs) * 1000) {
        // The first backtrace loads what it needs; not in the handler.
        backtrace(g_frames, kMaxFrames);
        std::signal(SIGUSR2, onSignal);
        m_guiTid = static_cast<pid_t>(syscall(SYS_gettid));
        g_lastTickUs.store(nowUs());
        m_watcher = std::thread([this]() { watch(); });
    }
    ~Tracer() {
        m_stop.store(true);
        m_watcher.join();
    }
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

private:
    void watch() {
        qint64 dumpedTick = -1;
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchPeriodMs));
            const qint64 tick = g_lastTickUs.load();
            if (tick == dumpedTick || nowUs() - tick < m_thresholdUs) {
                continue;
            }
            dumpedTick = tick;
            g_frameCount.store(-1);
            syscall(SYS_tgkill, getpid(), m_guiTid, SIGUSR2);
            const qint64 asked = nowUs();
            while (g_frameCount.load() < 0 && nowUs() - asked < kSignalWaitMs * 1000) {
                std::this_thread::yield();
            }
            const int frames = g_frameCount.load();
            std::fprintf(stderr, "=== window thread stalled %.1f ms at %s\n",
                         (nowUs() - tick) / 1000.0,
                         qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
            if (frames > 0) {
                backtrace_symbols_fd(g_frames, frames, fileno(stderr));
            }
            std::fflush(stderr);
        }
    }

    qint64 m_thresholdUs;
    pid_t m_guiTid = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

}  // namespace stalltrace

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lowers every thread of a process by `steps` nice steps; the threads it
// starts later inherit their creator's value.
void lowerProcess(qint64 pid, int steps) {
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const auto tid = static_cast<id_t>(task.toLongLong());
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, tid);
        if (current != -1 || errno == 0) {
            setpriority(PRIO_PROCESS, tid, std::min(current + steps, kLowestNice));
        }
    }
}

// The gaps between the ticks of a 1 ms timer on the GUI thread, beyond the
// interval, in microseconds.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            stalltrace::g_lastTickUs.store(stalltrace::nowUs());
            const qint64 now = m_clock.nsecsElapsed() / 1000;
            const qint64 stall = std::max<qint64>(0, now - m_last - kTickMs * 1000);
            m_stallsUs.push_back(stall);
            if (stall >= kNotedStallUs) {
                m_noted.push_back({QTime::currentTime(), stall});
            }
            m_last = now;
        });
    }
    void start() {
        m_stallsUs.clear();
        m_noted.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start(kTickMs);
    }
    void stop() { m_timer.stop(); }
    // "longest X ms p99 Y ms (N ticks)".
    QString summary() const {
        std::vector<qint64> stalls = m_stallsUs;
        if (stalls.empty()) {
            return QStringLiteral("no ticks");
        }
        std::sort(stalls.begin(), stalls.end());
        const qint64 p99 = stalls[std::min(stalls.size() - 1, stalls.size() * 99 / 100)];
        return QStringLiteral("longest %1 ms p99 %2 ms (%3 ticks)")
            .arg(stalls.back() / 1000.0, 0, 'f', 1)
            .arg(p99 / 1000.0, 0, 'f', 1)
            .arg(stalls.size());
    }

    // The longest stalls with the wall-clock time they ended, to be matched
    // with the client's log lines.
    QString worst() const {
        std::vector<Noted> noted = m_noted;
        std::sort(noted.begin(), noted.end(),
                  [](const Noted& a, const Noted& b) { return a.us > b.us; });
        QString text;
        for (size_t i = 0; i < noted.size() && i < kWorstShown; ++i) {
            text += QStringLiteral(" %1 ms at %2")
                        .arg(noted[i].us / 1000.0, 0, 'f', 1)
                        .arg(noted[i].endedAt.toString(QStringLiteral("hh:mm:ss.zzz")));
        }
        return text;
    }

private:
    struct Noted {
        QTime endedAt;
        qint64 us;
    };
    static constexpr qint64 kNotedStallUs = 20000;
    static constexpr size_t kWorstShown = 5;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_stallsUs;
    std::vector<Noted> m_noted;
};

// Runs the event loop until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// One scan job through the main window; prints its lines.
int runJob(int pages, int dpi, const QString& format, bool platen) {
    kozutest::SimDevice sim;
    if (!sim.isListening()) {
        out() << "simulated device not listening: " << sim.errorString() << "\n";
        return 1;
    }
    lowerProcess(sim.processId(), kDeviceNiceSteps);
    sim.setScanner(kozutest::ScannerProfile().pages(platen ? 1 : pages));
    const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim.address();
    vonnCommon::setDeviceInfo(info);
    kozutest::ProgramFolder folder;
    folder.useInStore(QStringLiteral("english"), 0);
    // The first picture is shown, as users have it; a PDF is not handed to
    // a reader.
    vonnCommon::setAutoShowJpg(QStringLiteral("yes"));
    vonnCommon::setAutoShowPdf(QStringLiteral("no"));

    auto window = std::make_unique<MainWindow>();
    if (!window->init(info)) {
        out() << "main window init failed\n";
        return 1;
    }
    window->show();
    KozuScannerParam* record = window->scanParamEn();
    record->OriginalSource = platen ? QStringLiteral("platen") : QStringLiteral("feeder");
    record->FileFormat = format;
    record->NextScanDialog = platen;
    record->Resolution = dpi;
    record->ColorMode = QStringLiteral("fullcolor");
    record->OriginalSize = QStringLiteral("a4");

    // The window's thread is given a higher priority where the system lets
    // it (root): on a busy machine other programs' work then does not show
    // as the window's stalls, while the window's own work still does.
    const bool raised =
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kRaisedNice) == 0;
    out() << "window thread priority " << (raised ? "raised" : "as started") << "\n";

    StallProbe probe;
    const int traceMs = qEnvironmentVariableIntValue("KOZU_STALL_TRACE_MS");
    std::unique_ptr<stalltrace::Tracer> tracer;
    if (traceMs > 0) {
        tracer = std::make_unique<stalltrace::Tracer>(traceMs);
    }
    probe.start();
    waitFor([]() { return false; }, kIdleMs);
    probe.stop();
    out() << "idle: " << probe.summary() << "\n";
    out() << "worst idle stalls:" << probe.worst() << "\n";

    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnScan"));
    formScanContiue* dialog = formScanContiue::getInstance();
    auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("btnScanYes"));
    auto* no = dialog->findChild<QPushButton*>(QStringLiteral("btnScanNo"));
    QElapsedTimer job;
    probe.start();
    job.start();
    QTest::mouseClick(button, Qt::LeftButton);
    if (platen) {
        for (int page = 1; page <= pages; ++page) {
            if (!waitFor([dialog]() { return dialog->isVisible(); }, kDialogWaitMs)) {
                out() << "no continue dialog after page " << page << "\n";
                return 1;
            }
            QTest::mouseClick(page < pages ? yes : no, Qt::LeftButton);
        }
    }
    const bool ended =
        waitFor([&window]() { return !window->scanJobRunning() && !window->scanFiles().isEmpty(); },
                kJobWaitMs);
    const qint64 jobMs = job.elapsed();
    probe.stop();
    out() << "job: " << pages << " pages " << dpi << " dpi " << format
          << (platen ? " continuous platen" : "") << ", " << window->scanFiles().size()
          << " files in " << jobMs << " ms" << (ended ? "" : " (did not end)") << "\n";
    out() << "stall: " << probe.summary() << "\n";
    out() << "worst stalls:" << probe.worst() << "\n";
    out() << "peak: " << peakRssKiB() / 1024.0 << " MiB\n";
    tracer.reset();
    dialog->hide();
    setting::getInstanceEx()->hide();
    window.reset();
    return ended ? 0 : 1;
}

struct JobFigures {
    bool ok = false;
    QString stall;
    QString job;
    double peakMiB = 0;
};

JobFigures runChild(const QStringList& jobArgs) {
    JobFigures figures;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--job"} + jobArgs);
    if (!child.waitForFinished(kJobWaitMs)) {
        child.kill();
        child.waitForFinished();
        return figures;
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("stall: "))) {
            figures.stall = line.mid(7);
        } else if (line.startsWith(QLatin1String("job: "))) {
            figures.job = line.mid(5);
        } else if (line.startsWith(QLatin1String("peak: "))) {
            figures.peakMiB = line.mid(6).section(' ', 0, 0).toDouble();
        }
    }
    figures.ok = child.exitCode() == 0 && !figures.stall.isEmpty();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == QLatin1String("--job")) {
        return runJob(args.at(2).toInt(), args.at(3).toInt(), args.at(4),
                      args.value(5) == QLatin1String("platen"));
    }

    struct Job {
        QStringList args;
        QString label;
    };
    const std::vector<Job> jobs{
        {{"50", "600", "jpeg"}, "50 x 600 dpi JPEG"},
        {{"20", "300", "tiff"}, "20-page 300 dpi TIFF"},
        {{"20", "300", "pdf"}, "20-page PDF"},
        {{QString::number(kContinuousPages), "300", "jpeg", "platen"},
         "continuous platen 10 pages"},
        {{"100", "300", "tiff"}, "100-page 300 dpi TIFF"},
        {{"200", "600", "jpeg"}, "200 x 600 dpi JPEG"},
    };
    std::vector<JobFigures> figures;
    bool allOk = true;
    for (const Job& job : jobs) {
        figures.push_back(runChild(job.args));
        const JobFigures& f = figures.back();
        allOk = allOk && f.ok;
        out() << job.label << ": " << (f.ok ? f.stall : QStringLiteral("FAILED")) << "; peak "
              << f.peakMiB << " MiB; " << f.job << "\n";
        out().flush();
    }
    const auto growth = [&figures](size_t small, size_t large) {
        return figures[small].peakMiB > 0 ? figures[large].peakMiB / figures[small].peakMiB : 0.0;
    };
    out() << "peak memory 100 / 20 pages 300 dpi TIFF: " << growth(1, 4) << " (limit "
          << kMemoryGrowthLimit << ")\n";
    out() << "peak memory 200 / 50 pages 600 dpi JPEG: " << growth(0, 5) << " (limit "
          << kMemoryGrowthLimit << ")\n";
    return allOk ? 0 : 1;
}
