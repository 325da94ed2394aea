// Qt's own dialogs speak the client's language: the file and folder choosers
// show Qt's translated texts once the client's language is Chinese or
// Russian, and stay English in English.
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QtTest>

#include "qttranslations.h"

namespace {

// The chooser's "Look in:" label, as the dialog shows it.
QString lookInLabel() {
    QFileDialog dialog(nullptr, QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    const QLabel* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

bool hasScript(const QString& text, QChar::Script script) {
    for (const QChar c : text) {
        if (c.script() == script) {
            return true;
        }
    }
    return false;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void dialogsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("script");
        // English first: nothing is installed and Qt's source texts show.
        QTest::newRow("english") << QStringLiteral("english") << false << int(QChar::Script_Latin);
        QTest::newRow("russian") << QStringLiteral("russian") << true
                                 << int(QChar::Script_Cyrillic);
        QTest::newRow("chinese") << QStringLiteral("chinese") << true << int(QChar::Script_Han);
    }

    void dialogsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, installed);
        QFETCH(int, script);
        QCOMPARE(kozu::scanner::installQtTranslation(language), installed);
        const QString text = lookInLabel();
        QVERIFY2(hasScript(text, QChar::Script(script)), qPrintable(language + ": " + text));
        QCOMPARE(text, QCoreApplication::translate("QFileDialog", "Look in:"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qttranslations_test.moc"
