// The push-scan result window: the list and the count across files, exit and
// close, the count texts of the languages, the skins and the title buttons.
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "common/vonncommon.h"
#include "formshowpushscanret.h"
#include "mainwindowtestkit.h"

using kozutest::child;

// Each test builds its own window and reads the text boxes by their object names, so renaming one
// in the form breaks the tests.
class PushScanWindowTest : public QObject {
    Q_OBJECT

private:
    static QStringList lines(formShowPushScanRet& window) {
        const QString text = child<QTextEdit>(&window, "tePushFilePaths")->toPlainText();
        // Splitting an empty text gives a list with one empty string, so an empty box is answered
        // with an empty list instead.
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    static QString countShown(formShowPushScanRet& window) {
        return child<QTextEdit>(&window, "teFileCounts")->toPlainText();
    }

private slots:
    // QtTest calls this before each test function and each data row. Language and skin are set for
    // the whole program, not for one window, so a value left by an earlier test would otherwise
    // carry over.
    void init() {
        vonnCommon::setLanguageShow(QStringLiteral("chinese"));
        vonnCommon::setUiSkinType(1);
    }

    void listAndCountAcrossExitAndClose() {
        formShowPushScanRet window;
        QVERIFY(window.isHidden());
        QCOMPARE(window.size(), QSize(750, 518));
        QCOMPARE(window.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        window.show();
        for (const char* path : {"/o/a.jpg", "/o/b.pdf", "/o/c.tif"}) {
            window.addPicPath(QString::fromLatin1(path));
        }
        QCOMPARE(lines(window), (QStringList{"/o/a.jpg", "/o/b.pdf", "/o/c.tif"}));
        QCOMPARE(countShown(window), QStringLiteral("共生成3个文件"));

        // Closing keeps the list and the count goes on.
        child<QPushButton>(&window, "btnQuit")->click();
        // The button hides the window and must not delete it: the object lives on the stack and is
        // used again below.
        QVERIFY(window.isHidden());
        window.addPicPath(QStringLiteral("/o/d.jpg"));
        QCOMPARE(lines(window).size(), 4);
        QCOMPARE(countShown(window), QStringLiteral("共生成4个文件"));

        // Exit empties the list; the count text stays until the next file.
        window.show();
        child<QPushButton>(&window, "btnExit")->click();
        QVERIFY(window.isHidden());
        QVERIFY(lines(window).isEmpty());
        // The box and the counter part ways here: the counter starts again, but the text is only
        // rewritten when a file is added. That is why the next one shows 1 and not 5.
        QCOMPARE(countShown(window), QStringLiteral("共生成4个文件"));
        window.addPicPath(QStringLiteral("/o/e.jpg"));
        QCOMPARE(lines(window), QStringList{"/o/e.jpg"});
        QCOMPARE(countShown(window), QStringLiteral("共生成1个文件"));
    }

    // QtTest finds these rows by the _data suffix of the name. Each row is the exact line
    // expected, and the Chinese one uses full-width punctuation.
    void aPageNotSavedIsListedWithItsReasonAndNotCounted_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("english") << "english"
                                 << "Not saved: /o/b.jpg (No space left on device)";
        QTest::newRow("russian") << "russian"
                                 << "Не сохранён: /o/b.jpg (No space left on device)";
        QTest::newRow("chinese") << "chinese"
                                 << "未保存：/o/b.jpg（No space left on device）";
    }
    void aPageNotSavedIsListedWithItsReasonAndNotCounted() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        vonnCommon::setLanguageShow(language);
        formShowPushScanRet window;
        window.addPicPath(QStringLiteral("/o/a.jpg"));
        window.addFailedPath(QStringLiteral("/o/b.jpg"), QStringLiteral("No space left on device"));
        QCOMPARE(lines(window), (QStringList{"/o/a.jpg", line}));
        // The failed page has a line in the list but its own counter, so two lines stand against
        // one file.
        QCOMPARE(window.fileCount(), 1);
        QCOMPARE(window.failedCount(), 1);
        child<QPushButton>(&window, "btnExit")->click();
        QVERIFY(lines(window).isEmpty());
        QCOMPARE(window.failedCount(), 0);
    }

    void countTextsOfTheLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("count");
        QTest::newRow("english") << "english"
                                 << "total generation2Files";
        QTest::newRow("russian") << "russian"
                                 << "Когенерация2Файл";
        QTest::newRow("chinese") << "chinese"
                                 << "共生成2个文件";
        // The language word is compared with its case: "English" is not "english", and an unknown
        // word gets the Chinese text.
        QTest::newRow("other word") << "English"
                                    << "共生成2个文件";
    }
    void countTextsOfTheLanguages() {
        QFETCH(QString, language);
        QFETCH(QString, count);
        // Set before the window is built, so that the window meets the language from its start.
        vonnCommon::setLanguageShow(language);
        formShowPushScanRet window;
        window.addPicPath(QStringLiteral("a"));
        window.addPicPath(QStringLiteral("b"));
        QCOMPARE(window.countText(), count);
    }

    // The spaces in the colour matter. "rgb(241, 84, 53)" is the form's own style and
    // "rgb(241,84,53)" the one set for skin 2: the same colour, but the text tells which sheet is
    // in use.
    void skins_data() {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("titleColour");
        QTest::newRow("blue") << 0 << "rgb(255,255,255)";
        QTest::newRow("red with logo keeps the form") << 1 << "rgb(241, 84, 53)";
        QTest::newRow("red") << 2 << "rgb(241,84,53)";
        QTest::newRow("unknown keeps the form") << 7 << "rgb(241, 84, 53)";
    }
    void skins() {
        QFETCH(int, skin);
        QFETCH(QString, titleColour);
        vonnCommon::setUiSkinType(skin);
        formShowPushScanRet window;
        // An unknown number such as 7 is reported as it was set, not replaced by a known skin.
        QCOMPARE(window.skinType(), skin);
        QVERIFY2(window.styleSheet().contains(titleColour), qPrintable(window.styleSheet()));
    }

    void titleButtonsMinimiseAndToggleMaximise() {
        formShowPushScanRet window;
        window.show();
        child<QPushButton>(&window, "btnMax")->click();
        // The state is a set of flags, so each check masks out the one it is about.
        QCOMPARE(window.windowState() & Qt::WindowMaximized, Qt::WindowMaximized);
        // The second call goes straight to the slot, which must undo what the click did.
        window.onMaximizeClicked();
        QCOMPARE(window.windowState() & Qt::WindowMaximized, Qt::WindowNoState);
        child<QPushButton>(&window, "btnMin")->click();
        QCOMPARE(window.windowState() & Qt::WindowMinimized, Qt::WindowMinimized);
    }
};

// Makes a main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PushScanWindowTest)
#include "pushscan_window_test.moc"
