// The application font at start-up: the client's CJK font, except that the
// Windows build keeps the system font when the system reports Windows 7.
#include <QFont>
#include <QGuiApplication>
#include <QtTest>

#include "look/clientfont.h"
#include "sysinfo/winsysinfo.h"

namespace win = kozu::platform::win;

// Runs the font choice once for each reported system version and checks the decision, the return
// value and the family then in force. Both family names are read once at the start, and each row
// overrides the version through state shared by the process, so cleanup has to undo it.
class ClientFontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        clientFamily = kozu::scanner::addClientFontFamily();
        if (clientFamily.isEmpty()) {
            // A skip here also skips the data rows, which need a real client family to compare
            // with.
            QSKIP("the client's font file is not installed");
        }
        systemFamily = QGuiApplication::font().family();
        // With equal families the last comparison of each row could not tell the two outcomes
        // apart.
        QVERIFY(systemFamily != clientFamily);
    }

    void cleanup() {
        // Runs after each data row, so no faked version reaches the next.
        win::resetSysInfoState();
        QGuiApplication::setFont(QFont(systemFamily));
    }

    void fontByReportedVersion_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("keepsSystemFont");
        const bool windowsBuild = KOZU_WINDOWS_BUILD;
        QTest::newRow("6.1, Windows 7") << 6 << 1 << windowsBuild;
        QTest::newRow("6.0") << 6 << 0 << false;
        QTest::newRow("6.2") << 6 << 2 << false;
        QTest::newRow("6.3") << 6 << 3 << false;
        QTest::newRow("10.0") << 10 << 0 << false;
        QTest::newRow("5.1") << 5 << 1 << false;
        // Shares its minor number with 6.1, so matching on the minor alone would fail here and at
        // 5.1.
        QTest::newRow("7.1") << 7 << 1 << false;
    }

    void fontByReportedVersion() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, keepsSystemFont);
        win::SysInfoState state;
        state.version = {major, minor};
        win::setSysInfoState(state);

        QCOMPARE(kozu::scanner::keepsSystemFont(), keepsSystemFont);
        QCOMPARE(kozu::scanner::applyClientFont(), !keepsSystemFont);
        QCOMPARE(QGuiApplication::font().family(), keepsSystemFont ? systemFamily : clientFamily);
    }

private:
    QString clientFamily;
    QString systemFamily;
};

QTEST_MAIN(ClientFontTest)
#include "clientfont_test.moc"
