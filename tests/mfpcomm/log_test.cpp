#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kozuflavour.h"

namespace {

constexpr int kProbeWaitMs = 60000;
constexpr qint64 kLogMaxBytes = 10485760;

// A copy of the probe program in a folder of its own, so that "the program's
// folder" and the temp folder are the test's.
class LogProbe {
public:
    LogProbe() {
        m_program = QDir(m_appDir.path()).filePath("kozu_log_probe");
        QFile::copy(KOZU_LOG_PROBE_PATH, m_program);
        QFile(m_program).setPermissions(QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }

    int run(const QStringList& args) {
        QProcess probe;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_tempDir.path());
        probe.setProcessEnvironment(env);
        probe.start(m_program, args);
        if (!probe.waitForFinished(kProbeWaitMs)) {
            probe.kill();
            return -1;
        }
        return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -2;
    }

    QString appLog() const { return m_appDir.filePath("logs/kozuCommon.log"); }
    QString tempLog() const { return m_tempDir.filePath("scan/logs/scanCommon.log"); }
    QString appDir() const { return m_appDir.path(); }

private:
    QTemporaryDir m_appDir;
    QTemporaryDir m_tempDir;
    QString m_program;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* lineEnd() {
    return kozu::kWindowsBuild ? "\r\n" : "\n";
}

TEST(LibraryLog, FirstSessionDecidesWhereTheLogGoes) {
    {
        LogProbe probe;
        ASSERT_EQ(probe.run({"yes"}), 0);
        if (kozu::kWindowsBuild) {
            EXPECT_TRUE(QFile::exists(probe.tempLog()));
            EXPECT_FALSE(QFile::exists(probe.appLog()));
        } else {  // the Linux build has no temp-folder log
            EXPECT_TRUE(QFile::exists(probe.appLog()));
            EXPECT_FALSE(QFile::exists(probe.tempLog()));
        }
    }
    {
        LogProbe probe;  // an empty list, then a second session asking for the temp folder
        ASSERT_EQ(probe.run({"-", "YES"}), 0);
        EXPECT_TRUE(QFile::exists(probe.appLog()));
        EXPECT_FALSE(QFile::exists(probe.tempLog()));
    }
}

TEST(LibraryLog, WritesTheVersionWithThePatternAndAppendsAcrossRuns) {
    LogProbe probe;
    ASSERT_EQ(probe.run({"-"}), 0);
    ASSERT_EQ(probe.run({"-"}), 0);
    const QString log = QString::fromUtf8(readAll(probe.appLog()));
    const QString version = kozu::kWindowsBuild ? "v6\\.1\\.59" : "v6\\.1\\.39";
    const QRegularExpression versionLine(
        "(^|\\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[info\\] \\[\\d+\\] - "
        "<[^>]*kozumfplogsetup\\.cpp>\\|<\\d+>\\|<[^>]*creatLog[^>]*>,scanCommon is " +
        version + QRegularExpression::escape(lineEnd()));
    EXPECT_EQ(log.count(versionLine), 2) << log.toStdString();
    // The gap between runs: a message made of two line breaks.
    EXPECT_EQ(log.count(QString(",\n\n") + lineEnd()), 2);
    if (!kozu::kWindowsBuild) {
        EXPECT_FALSE(log.contains('\r'));
    } else {
        EXPECT_EQ(log.count("\r\n"),
                  log.count("\n") - 2 * 2);  // only the gap's own breaks are bare
    }
}

TEST(LibraryLog, FullLogIsEmptiedWithoutBackups) {
    LogProbe probe;
    ASSERT_EQ(probe.run({"-", "--fill", QString::number(kLogMaxBytes + kLogMaxBytes / 4)}), 0);
    const QFileInfo log(probe.appLog());
    ASSERT_TRUE(log.exists());
    EXPECT_LE(log.size(), kLogMaxBytes);
    EXPECT_LT(log.size(), kLogMaxBytes / 2);  // emptied once, then written anew
    EXPECT_EQ(QDir(log.absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST(LibraryLog, ConcurrentFirstSessionsCreateOneLogger) {
    LogProbe probe;
    ASSERT_EQ(probe.run({"-", "--concurrent", "8"}), 0);
    const QByteArray log = readAll(probe.appLog());
    EXPECT_EQ(log.count("scanCommon is"), 1);
    EXPECT_EQ(log.count("made"), 8);
}

TEST(LibraryLog, UnopenableLogFileDoesNotStopTheLibrary) {
    LogProbe probe;
    // "logs" is a file, so the log folder cannot be made.
    QFile blocker(QDir(probe.appDir()).filePath("logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(probe.run({"-", "--fill", "1000"}), 0);
}

}  // namespace
