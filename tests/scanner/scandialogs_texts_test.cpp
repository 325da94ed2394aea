// The continue and cancel dialogs of a scan job in each language: their
// forms place every widget at a fixed place and size, so each text has to
// stay inside its widget (buttons with some air around the text), also in
// the longest language.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "formcacelscan.h"
#include "formscancontiue.h"
#include "mainwindowtestkit.h"

using kozutest::child;
using kozutest::ProgramFolder;

namespace {

// Room a button keeps on each side of its text.
constexpr int kButtonAir = 8;

// The rectangle the widget's text takes, laid out as a label lays it out.
QRect textRect(const QWidget* widget, const QString& text, bool wrap) {
    const int flags = Qt::AlignCenter | (wrap ? int(Qt::TextWordWrap) : 0);
    return widget->fontMetrics().boundingRect(widget->rect(), flags, text);
}

void verifyLabelFits(const QLabel* label) {
    const QRect needed = textRect(label, label->text(), label->wordWrap());
    QVERIFY2(label->rect().contains(needed), qPrintable(QStringLiteral("%1 \"%2\": %3x%4 in %5x%6")
                                                            .arg(label->objectName(), label->text())
                                                            .arg(needed.width())
                                                            .arg(needed.height())
                                                            .arg(label->width())
                                                            .arg(label->height())));
}

void verifyButtonFits(const QPushButton* button) {
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    QVERIFY2(text + 2 * kButtonAir <= button->width(),
             qPrintable(QStringLiteral("%1 \"%2\": %3 + air in %4")
                            .arg(button->objectName(), button->text())
                            .arg(text)
                            .arg(button->width())));
}

}  // namespace

class ScanDialogsTextsTest : public QObject {
    Q_OBJECT

    ProgramFolder folder;

private slots:
    void continueDialog_data() {
        QTest::addColumn<QString>("language");
        for (const char* language : {"chinese", "english", "russian"}) {
            QTest::newRow(language) << QString::fromLatin1(language);
        }
    }
    void continueDialog() {
        QFETCH(QString, language);
        folder.useInStore(language, 0);
        formScanContiue dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        verifyLabelFits(child<QLabel>(&dialog, "label"));
        for (const char* name : {"btnScanYes", "btnScanNo"}) {
            verifyButtonFits(child<QPushButton>(&dialog, name));
        }
    }

    // The dialog is made once per process, in the language of that moment:
    // the longest one here.
    void cancelDialogInRussian() {
        folder.useInStore(QStringLiteral("russian"), 0);
        formCacelScan* dialog = formCacelScan::getInstance();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* label = child<QLabel>(dialog, "label");
        QVERIFY(label->text().startsWith(QStringLiteral("Отмените")));
        verifyLabelFits(label);
        dialog->hide();
    }
};

QTEST_MAIN(ScanDialogsTextsTest)
#include "scandialogs_texts_test.moc"
