// The settings dialog's log export end to end: the folder question, the
// archive of the log folder read back by unzip, zipinfo and Python's zipfile,
// and the boxes that tell the user how it went.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/vonncommon.h"
#include "modalboxes.h"
#include "setting.h"
#include "settingtexts.h"

namespace {

// Upper limit in milliseconds for one external program. A tool that hangs costs the test 30
// seconds and then counts as failed.
constexpr int kToolWaitMs = 30000;

// The exit code stays -1 and the output empty unless the program ended normally in time, so a
// program that could not start, crashed or hung cannot pass for a success, which is 0.
struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Debian's own Python where it is (a user's Python wrapper can be slow).
QString pythonProgram() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(debian) ? debian : QStringLiteral("python3");
}

ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess process;
    // Error output joins the normal output, so a Python traceback or a complaint from unzip ends
    // up in the failure messages of the tests.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolResult result;
    if (process.waitForFinished(kToolWaitMs) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
        result.output = QString::fromUtf8(process.readAll());
    }
    return result;
}

// Sorted entry names as Python's zipfile reads them; empty with a failure
// line first when it does not accept the archive.
QStringList pythonNames(const QString& archive) {
    // Opening the archive reads its directory and testzip() reads the entries against their
    // checksums. The names go out as UTF-8 bytes through the buffer, not through Python's text
    // output, so the locale cannot spoil Chinese names before runTool decodes them.
    const ToolResult r = runTool(
        pythonProgram(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.testzip() is None\n"
                        "sys.stdout.buffer.write('\\n'.join(sorted(z.namelist())).encode())\n"),
         archive});
    if (r.exitCode != 0) {
        return {QStringLiteral("python failed: ") + r.output};
    }
    // Splitting an empty string would give a list with one empty name, so an archive without
    // entries needs its own case.
    return r.output.isEmpty() ? QStringList() : r.output.split(QLatin1Char('\n'));
}

// Creates missing parent folders and replaces an existing file. A failed QVERIFY marks the test as
// failed but returns from this helper alone; the calling test runs on.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The private copies of every export live under the temporary folder's
// "scan"; none may be left.
QStringList logOutCopies() {
    return QDir(QDir::tempPath() + QStringLiteral("/scan"))
        .entryList({QStringLiteral("logOut*")}, QDir::AllEntries | QDir::Hidden);
}

// Answers the folder question with `folder` once it comes up.
class FolderAnswer : public QObject {
public:
    // The button's click() does not return while the folder question is open, so the answer has to
    // come from a timer running in the question's own event loop. Construct this before the click.
    // An empty folder stands for a cancelled question.
    explicit FolderAnswer(QString folder) : m_folder(std::move(folder)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With no modal widget, or one of another kind, the cast gives null and the next tick
            // looks again.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // Noted before the dialog is answered and closed. It stays null when no question came
            // up, which lets a test tell the two cases apart.
            parent = dialog->parentWidget();
            if (m_folder.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(m_folder);
                // The whole path in the name field, whatever the dialog
                // put there from its start folder.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setText(m_folder);
                }
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        m_timer.start(10);
    }
    QWidget* parent = nullptr;

private:
    QString m_folder;
    QTimer m_timer;
};

}  // namespace

class SettingLogOutTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_root.isValid());
        m_logs = m_root.filePath(QStringLiteral("logs"));
        m_chosen = m_root.filePath(QStringLiteral("chosen"));
        QDir().mkpath(m_logs);
        QDir().mkpath(m_chosen);
        // Points the log path into the temporary folder, so the export packs files written by the
        // test and not real logs. This has to come before a test creates its dialog.
        vonnCommon::setLogPath(m_logs + QStringLiteral("/kozuScanner.log"),
                               QStringLiteral("kozuScanner.log"));
        vonnCommon::setLanguageShow(QStringLiteral("english"));
        m_texts = kozu::scanner::settingTextsFor(QStringLiteral("english"));
    }
    void cleanup() {
        QDir(m_logs).removeRecursively();
        QDir(m_chosen).removeRecursively();
        QDir(m_root.filePath(QStringLiteral("outside"))).removeRecursively();
    }

    void exportFromTheButtonHoldsTheWholeLogFolder() {
        writeFile(m_logs + QStringLiteral("/kozuScanner.log"), "client\n");
        writeFile(m_logs + QStringLiteral("/kozuCommon.log"), QByteArray(200000, 'c'));
        writeFile(m_logs + QStringLiteral("/old/kozuScanner.1.log"), "older\n");
        QDir().mkpath(m_logs + QStringLiteral("/empty"));
        const QString outside = m_root.filePath(QStringLiteral("outside"));
        writeFile(outside + QStringLiteral("/secret.txt"), "not a log\n");
        QVERIFY(QFile::link(outside, m_logs + QStringLiteral("/link-to-folder")));
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"),
                            m_logs + QStringLiteral("/link-to-file")));
        // Taken before the export and compared afterwards, so copies left by something else do not
        // fail the test.
        const QStringList copiesBefore = logOutCopies();

        setting dialog;
        dialog.show();
        FolderAnswer folder(m_chosen);
        // Both helpers must exist before the click: the folder question and the closing message
        // are over by the time it returns.
        kozutest::ModalBoxes boxes;
        dialog.findChild<QPushButton*>(QStringLiteral("btnLogOut"))->click();

        QCOMPARE(folder.parent, &dialog);
        const QString archive = m_chosen + QStringLiteral("/scan-log.zip");
        QCOMPARE(boxes.texts, QStringList({m_texts.strLogOutDone + QLatin1Char(' ') + archive}));
        // Folders have entries of their own ending in a slash, even the empty one. Neither link is
        // listed, so nothing from the outside folder gets into the archive.
        QCOMPARE(pythonNames(archive), QStringList({"empty/", "kozuCommon.log", "kozuScanner.log",
                                                    "old/", "old/kozuScanner.1.log"}));
        const ToolResult tested = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
        QVERIFY2(tested.exitCode == 0, qPrintable(tested.output));
        const ToolResult listed = runTool(QStringLiteral("zipinfo"), {archive});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
        QCOMPARE(logOutCopies(), copiesBefore);
        // The log folder itself is untouched.
        QVERIFY(QFileInfo::exists(m_logs + QStringLiteral("/old/kozuScanner.1.log")));
    }

    void noFolderChosenExportsNothing() {
        setting dialog;
        FolderAnswer folder{QString()};
        kozutest::ModalBoxes boxes;
        dialog.findChild<QPushButton*>(QStringLiteral("btnLogOut"))->click();
        // Shows that the question did come up; without this the two checks below would also hold
        // if the button did nothing.
        QVERIFY(folder.parent != nullptr);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(QDir(m_chosen).isEmpty());
    }

    void folderAtTheArchivePathStaysAndTheExportFails() {
        writeFile(m_logs + QStringLiteral("/kozuScanner.log"), "client\n");
        const QString taken = m_chosen + QStringLiteral("/scan-log.zip");
        // Creating mine.txt makes scan-log.zip a folder, because writeFile creates the parents of
        // its file.
        writeFile(taken + QStringLiteral("/mine.txt"), "the user's\n");
        setting dialog;
        kozutest::ModalBoxes boxes;
        QVERIFY(!dialog.exportLogsTo(m_chosen));
        QCOMPARE(boxes.texts,
                 QStringList({m_texts.strLogOutFolderTaken + QLatin1Char(' ') + taken}));
        QCOMPARE(QDir(taken).entryList(QDir::Files), QStringList({"mine.txt"}));
    }

    void failuresAreShown() {
        writeFile(m_logs + QStringLiteral("/kozuScanner.log"), "client\n");
        // A missing folder, and one where nothing can be created (not even by
        // root).
        for (const QString& folder :
             {m_root.filePath(QStringLiteral("gone")), QStringLiteral("/proc")}) {
            // A new dialog and box collector for each folder, so the texts hold the one message of
            // that pass.
            setting dialog;
            kozutest::ModalBoxes boxes;
            QVERIFY(!dialog.exportLogsTo(folder));
            QCOMPARE(boxes.texts, QStringList({m_texts.strLogOutFailed + QLatin1Char(' ') + folder +
                                               QStringLiteral("/scan-log.zip")}));
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/scan-log.zip")));
        }
    }

    void olderArchiveIsReplacedAndChineseNamesWork() {
        const QString chosen = m_chosen + QStringLiteral("/导出的日志");
        const QString archive = chosen + QStringLiteral("/scan-log.zip");
        // Also creates the chosen folder. The old content is no zip archive, so Python can read
        // the file only if a new one was written.
        writeFile(archive, "an older export");
        // The name has 230 + 4 = 234 characters. With its folder, 12 bytes in UTF-8 plus the
        // slash, the entry name comes to 247 bytes.
        const QString longName = QString(230, QLatin1Char('n')) + QStringLiteral(".log");
        writeFile(m_logs + QStringLiteral("/扫描记录/") + longName, "long\n");
        setting dialog;
        kozutest::ModalBoxes boxes;
        QVERIFY(dialog.exportLogsTo(chosen));
        QCOMPARE(pythonNames(archive), QStringList({QStringLiteral("扫描记录/"),
                                                    QStringLiteral("扫描记录/") + longName}));
    }

private:
    // One folder for the whole run, deleted with the test object. Its subfolders are made anew by
    // init() and removed by cleanup(), so the tests do not see each other's files.
    QTemporaryDir m_root;
    QString m_logs;
    QString m_chosen;
    stSetUiLanguageShow m_texts;
};

QTEST_MAIN(SettingLogOutTest)
#include "setting_logout_test.moc"
