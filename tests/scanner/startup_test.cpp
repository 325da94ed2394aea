// Start-up without windows: the search result table per flavour and the
// logging set-up's files.
#include <gtest/gtest.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "startupdecision.h"
#include "startuplog.h"

using kozu::scanner::StartupStep;

namespace {

// Results 0 and 1 lead to the same step in both builds, while 2 and 3 open the main window only in
// the Windows build. The values -1 and 5 lie on either side of that range and end the program.
TEST(StartupDecision, SearchResultTablePerFlavour) {
    EXPECT_EQ(kozu::scanner::startupStepFor(0), StartupStep::MainWindow);
    EXPECT_EQ(kozu::scanner::startupStepFor(1), StartupStep::EventLoopOnly);
    EXPECT_EQ(kozu::scanner::startupStepFor(-1), StartupStep::Exit);
    EXPECT_EQ(kozu::scanner::startupStepFor(5), StartupStep::Exit);
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(kozu::scanner::startupStepFor(2), StartupStep::MainWindow);
    EXPECT_EQ(kozu::scanner::startupStepFor(3), StartupStep::MainWindow);
#else
    EXPECT_EQ(kozu::scanner::startupStepFor(2), StartupStep::Exit);
    EXPECT_EQ(kozu::scanner::startupStepFor(3), StartupStep::Exit);
#endif
}

// One test: the file logger is process-wide once it exists.
TEST(StartupLogging, OffWritesNoFileOnWritesTheProgramFolderLog) {
    QTemporaryDir program;
    QTemporaryDir working;
    ASSERT_TRUE(program.isValid() && working.isValid());
    const QString previous = QDir::currentPath();
    // The working folder differs from the program folder, so a log written relative to the current
    // directory would show up apart from the expected one. The current directory belongs to the
    // whole process, hence the restore at the end.
    QDir::setCurrent(working.path());
    const auto place = kozu::scanner::clientLogPlace(program.path(), false);
    EXPECT_EQ(place.path, program.path() + "/logs/kozuScanner.log");
    EXPECT_EQ(place.name, "kozuScanner.log");

    // Any letter case but exactly "Yes" is off.
    kozu::scanner::setUpClientLogging("YES", place);
    CLIENT_LOG_ERROR("an error while logging is off");
    // Flushes every registered logger first, so that the checks for a missing file do not pass
    // merely because a line is still buffered.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    EXPECT_FALSE(QFile::exists(place.path));
    EXPECT_FALSE(QFile::exists(working.path() + "/logs/kozuScanner.log"));
    EXPECT_FALSE(vonnCommon::isNeedLogs());

    kozu::scanner::setUpClientLogging("Yes", place);
    CLIENT_LOG_INFO("a line while logging is on");
    EXPECT_TRUE(QFile::exists(place.path));
    EXPECT_TRUE(vonnCommon::isNeedLogs());
    // spdlog's registry holds loggers by name for the whole process. Dropping this one keeps the
    // next test, which logs to another temporary folder, from meeting a logger tied to this
    // folder.
    spdlog::drop(kozu::scanner::clientlog::kFileLoggerName);
    QDir::setCurrent(previous);
}

// The terminal shows warnings only; statements below that, and the
// protocol traces that come through Qt's debug output, reach the log file.
TEST(StartupLogging, TerminalShowsWarningsOnlyTheFileKeepsTraces) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // A value inherited from the caller's environment must not decide what the terminal shows
    // here.
    qunsetenv(kozu::scanner::kTerminalLogVariable);
    const auto place = kozu::scanner::clientLogPlace(program.path(), false);
    kozu::scanner::setUpClientLogging("Yes", place);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    kozu::scanner::quietTerminal();
    CLIENT_LOG_INFO("client statement below warnings");
    qDebug() << "protocol trace line";
    CLIENT_LOG_WARN("client warning line");
    qWarning("Qt warning line");
    // The log file is read back below while its logger still exists, so buffered lines have to
    // reach the disk first.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    std::fflush(stdout);
    std::fflush(stderr);
    // Joins both streams, so the checks hold whichever of them a message took. Fetching the text
    // also ends the capture, and later failure messages reach the real terminal.
    const std::string terminal =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Puts Qt's default message handler back. This comes before the checks because a failing
    // ASSERT leaves the test at once and would skip it.
    qInstallMessageHandler(nullptr);

    EXPECT_NE(terminal.find("client warning line"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Qt warning line"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("client statement below warnings"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("protocol trace line"), std::string::npos) << terminal;

    QFile file(place.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    EXPECT_TRUE(logged.contains("client statement below warnings")) << logged.constData();
    EXPECT_TRUE(logged.contains("protocol trace line")) << logged.constData();
    // The warning is expected in both places: the terminal's threshold does not take lines away
    // from the file.
    EXPECT_TRUE(logged.contains("client warning line")) << logged.constData();
    spdlog::drop(kozu::scanner::clientlog::kFileLoggerName);
}

}  // namespace
