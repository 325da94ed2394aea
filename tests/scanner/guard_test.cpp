// The single-instance guard, through a program that takes it: each test runs
// its instances with a temp folder of its own for the socket.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadyWaitMs = 10000;
constexpr int kExitWaitMs = 10000;
constexpr int kEndWaitMs = 5000;
constexpr uid_t kNobody = 65534;

const QString kProbe = QStringLiteral(KOZU_GUARD_PROBE_PATH);
const QString kProbeName = QFileInfo(kProbe).fileName();

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(bin.isValid());
        // Stand-in for the Windows flavour's process-kill tool.
        QFile taskkill(bin.filePath("taskkill"));
        ASSERT_TRUE(taskkill.open(QIODevice::WriteOnly));
        taskkill.write(
            "#!/bin/sh\n"
            "[ $# -eq 3 ] && [ \"$1\" = /PID ] && [ \"$3\" = /F ] || exit 2\n"
            "exec kill -9 \"$2\"\n");
        taskkill.close();
        taskkill.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PATH", bin.path() + ':' + env.value("PATH"));
    }

    void TearDown() override {
        for (auto& process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kEndWaitMs);
            }
        }
    }

    // Starts a command: program and arguments, optionally behind a prefix
    // that runs it as another user.
    QProcess* launch(const QStringList& command) {
        started.push_back(std::make_unique<QProcess>());
        QProcess* process = started.back().get();
        process->setProcessEnvironment(env);
        process->start(command.first(), command.mid(1));
        EXPECT_TRUE(process->waitForStarted(kExitWaitMs));
        return process;
    }

    // Starts an instance that must become the running one.
    QProcess* startFirst(const QStringList& prefix = {}) {
        QProcess* process = launch(prefix + QStringList{kProbe});
        while (!process->canReadLine() && process->waitForReadyRead(kReadyWaitMs)) {
        }
        const QByteArray line = process->readLine();
        EXPECT_TRUE(line.startsWith("ready "))
            << line.toStdString() << " / " << process->readAllStandardError().toStdString();
        return process;
    }

    struct Outcome {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // Runs a start that must find a running instance and end by itself.
    Outcome runSecond(const QStringList& command) {
        QProcess* process = launch(command);
        EXPECT_TRUE(process->waitForFinished(kExitWaitMs));
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                process->readAllStandardOutput(), process->readAllStandardError()};
    }

    static QByteArray alreadyRunning() { return kProbeName.toLocal8Bit() + " already running.\n"; }

    QTemporaryDir tmp;
    QTemporaryDir bin;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> started;
};

TEST_F(GuardTest, SecondStartReportsAndExitsZero) {
    QProcess* first = startFirst();

    const Outcome second = runSecond({kProbe});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains(alreadyRunning())) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("ready"));

    // A copy of the program in another folder counts as the same program.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString copy = other.filePath(kProbeName);
    ASSERT_TRUE(QFile::copy(kProbe, copy));
    const Outcome fromCopy = runSecond({copy});
    EXPECT_EQ(fromCopy.exitCode, 0);
    EXPECT_TRUE(fromCopy.err.contains(alreadyRunning()));

    // The running instance is left as it was.
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(GuardTest, KillEndsExactlyTheRunningInstance) {
    QProcess* first = startFirst();
    // A bystander whose command line holds the program's name (one process,
    // so the test's clean-up ends it).
    QProcess* bystander =
        launch({"/bin/bash", "-c", "exec -a \"$0\" sleep 20", kProbeName + "-bystander"});

    const Outcome second = runSecond({kProbe, "--kill"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(first->waitForFinished(kEndWaitMs));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(bystander->state(), QProcess::Running);

    // With nothing running any more, the next start is the running one.
    startFirst();
}

TEST_F(GuardTest, StaleSocketIsRecovered) {
    QProcess* first = startFirst();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kEndWaitMs));
    const QDir socketDir(tmp.path());
    ASSERT_FALSE(socketDir.entryList(QDir::System | QDir::Files).isEmpty())
        << "the killed instance should leave its socket file";

    startFirst();
    const Outcome second = runSecond({kProbe});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains(alreadyRunning()));
}

TEST_F(GuardTest, GuardIsPerUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to start instances as another user";
    }
    if (!QFile::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "setpriv missing";
    }
    // Both users share the socket folder.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(bin.path()).constData(), 0755), 0);
    const QStringList asNobody = {"/usr/bin/setpriv", QStringLiteral("--reuid=%1").arg(kNobody),
                                  QStringLiteral("--regid=%1").arg(kNobody), "--clear-groups"};

    QProcess* rootInstance = startFirst();
    QProcess* nobodyInstance = startFirst(asNobody);  // not alone, yet first for its user

    const Outcome nobodySecond = runSecond(asNobody + QStringList{kProbe, "--kill"});
    EXPECT_EQ(nobodySecond.exitCode, 0);
    EXPECT_TRUE(nobodySecond.err.contains(alreadyRunning()));
    EXPECT_TRUE(nobodyInstance->waitForFinished(kEndWaitMs));
    EXPECT_EQ(rootInstance->state(), QProcess::Running);

    const Outcome rootSecond = runSecond({kProbe});
    EXPECT_TRUE(rootSecond.err.contains(alreadyRunning()));
}

}  // namespace
