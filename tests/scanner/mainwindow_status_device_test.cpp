// The main window's status fields follow a simulated network device that goes
// through idle, run, warning and error states with falling toner, as status
// polling reports them. Opens sockets: run it inside a network namespace of
// its own.
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "setting.h"
#include "simdevice.h"

using kozutest::child;
using kozutest::ProgramFolder;

namespace {

// Polling asks every 3000 ms; a step may wait for a request or two.
constexpr int kStepTimeoutMs = 12000;

kozutest::SimRule stateRule(int nth, const char* state, int errorBits, int toner) {
    return kozutest::SimRule(6).nth(nth).jsonMerge(
        QJsonObject{{QStringLiteral("DeviceState"), QString::fromUtf8(state)},
                    {QStringLiteral("DeviceError"), errorBits},
                    {QStringLiteral("BwTonerVolumn"), toner},
                    {QStringLiteral("TraySelect"), 1},
                    {QStringLiteral("Tray1CurPages"), 40}});
}

}  // namespace

class MainWindowStatusDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheDevice() {
        kozutest::SimDevice sim;
        QVERIFY2(sim.isListening(), qPrintable(sim.errorString()));
        QVERIFY(sim.setRules({stateRule(1, "空闲", 0, 90), stateRule(2, "run", 0, 60),
                              stateRule(3, "WARN", 0x200, 8), stateRule(4, "ERROR", 0x4000, 3)}));
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("english"), 0);
        const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim.address();
        vonnCommon::setDeviceInfo(info);

        MainWindow window;
        QVERIFY(window.init(info));
        window.show();
        const stMainUiLanguageShow& t = window.languageTexts();
        auto* work = child<QLineEdit>(&window, "lineWorkStatus");
        auto* errors = child<QLineEdit>(&window, "lineErrorStatus");
        auto* toner = child<QLineEdit>(&window, "lineCartridgesStatus");

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strIdle, kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ":");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:90%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strRun, kStepTimeoutMs);
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:60%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strWarn, kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ": Toner low");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:8%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":ERROR", kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ": Paper jam");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:3%"));
        setting::getInstanceEx()->hide();
    }
};

QTEST_MAIN(MainWindowStatusDeviceTest)
#include "mainwindow_status_device_test.moc"
