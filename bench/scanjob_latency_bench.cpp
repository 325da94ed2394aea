// How well the GUI thread keeps up while the main window runs a scan job: a
// timer on the GUI thread asks to run every few milliseconds during a whole
// scan against the simulated device (scan button to thumbnails), and its
// lateness is the event-loop latency the user feels. Beside it the same
// timer without a scan, as the floor of this machine.
//
//   bench_scanjob_latency [pages] [dpi] [format]   (default 10 300 jpeg; run
//                                                   it inside a network
//                                                   namespace with lo up)
//
// The figures to compare across changes: the lateness percentiles and the
// maximum during the scan against the idle floor.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"

namespace {

constexpr int kDefaultPages = 10;
constexpr int kDefaultDpi = 300;
constexpr int kProbeIntervalMs = 5;
constexpr int kIdleProbeMs = 2000;
// Lateness from which a tick counts as a stall, and how many are listed.
constexpr qint64 kStallUs = 20000;
constexpr size_t kStallsShown = 5;

// Lateness of a repeating timer, in microseconds, for as long as it runs.
class LatencyProbe {
public:
    LatencyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            const qint64 now = m_clock.nsecsElapsed() / 1000;
            const qint64 due = m_last + kProbeIntervalMs * 1000;
            const qint64 late = std::max<qint64>(0, now - due);
            m_lateUs.push_back(late);
            if (late >= kStallUs) {
                m_stalls.push_back({QTime::currentTime(), late});
            }
            m_last = now;
        });
    }
    void start() {
        m_lateUs.clear();
        m_stalls.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start(kProbeIntervalMs);
    }
    void stop() { m_timer.stop(); }

    void report(QTextStream& out, const QString& label) {
        std::vector<qint64> late = m_lateUs;
        if (late.empty()) {
            out << label << ": no samples\n";
            return;
        }
        std::sort(late.begin(), late.end());
        auto at = [&late](double q) {
            return late[std::min(late.size() - 1, static_cast<size_t>(q * late.size()))] / 1000.0;
        };
        out << label << ": " << late.size() << " ticks, lateness ms p50 " << at(0.5) << " p90 "
            << at(0.9) << " p99 " << at(0.99) << " max " << late.back() / 1000.0 << "\n";
        // The worst stalls with their wall-clock time, to be matched with the
        // client's log lines.
        std::vector<Stall> stalls = m_stalls;
        std::sort(stalls.begin(), stalls.end(),
                  [](const Stall& a, const Stall& b) { return a.lateUs > b.lateUs; });
        for (size_t i = 0; i < stalls.size() && i < kStallsShown; ++i) {
            out << "  stall " << stalls[i].lateUs / 1000.0 << " ms, ended at "
                << stalls[i].endedAt.toString(QStringLiteral("hh:mm:ss.zzz")) << "\n";
        }
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_lateUs;
    struct Stall {
        QTime endedAt;
        qint64 lateUs;
    };
    std::vector<Stall> m_stalls;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = args.size() > 1 ? args.at(1).toInt() : kDefaultPages;
    const int dpi = args.size() > 2 ? args.at(2).toInt() : kDefaultDpi;
    const QString format = args.size() > 3 ? args.at(3) : QStringLiteral("jpeg");
    QTextStream out(stdout);

    kozutest::SimDevice sim;
    if (!sim.isListening()) {
        out << "sim not listening: " << sim.errorString() << "\n";
        return 1;
    }
    sim.setScanner(kozutest::ScannerProfile().pages(pages));
    const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim.address();
    vonnCommon::setDeviceInfo(info);
    kozutest::ProgramFolder folder;
    folder.useInStore(QStringLiteral("english"), 0);

    auto window = std::make_unique<MainWindow>();
    if (!window->init(info)) {
        out << "main window init failed\n";
        return 1;
    }
    window->show();
    KozuScannerParam* record = window->scanParamEn();
    record->OriginalSource = QStringLiteral("feeder");
    record->FileFormat = format;
    record->NextScanDialog = false;
    record->Resolution = dpi;
    record->ColorMode = QStringLiteral("fullcolor");
    record->OriginalSize = QStringLiteral("a4");

    LatencyProbe probe;
    probe.start();
    {
        // An event loop of its own: QTest's wait sleeps between its rounds.
        QEventLoop idle;
        QTimer::singleShot(kIdleProbeMs, &idle, &QEventLoop::quit);
        idle.exec();
    }
    probe.stop();
    probe.report(out, QStringLiteral("idle window"));

    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnScan"));
    QElapsedTimer job;
    probe.start();
    job.start();
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 jobMs = job.elapsed();
    probe.stop();
    out << "scan job: " << pages << " pages " << dpi << " dpi " << format << ", "
        << window->scanFiles().size() << " files in " << jobMs << " ms\n";
    probe.report(out, QStringLiteral("during the scan job"));

    setting::getInstanceEx()->hide();
    window.reset();
    return 0;
}
