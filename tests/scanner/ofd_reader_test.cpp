// An OFD package written by the client opens in a third-party reader: the
// npm package ofd.js renders it in headless Chromium, and every page is
// compared with its source picture (size in the reader's pixels, colours on
// a coarse grid). Skipped, saying why, where Chromium is not installed or
// scripts/install-deps.sh has not fetched the reader's npm packages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "ofd/ofdgenerator.h"
#include "ofd/ofdpicture.h"
#include "ofdtestpictures.h"

namespace {

using kozutest::Density;

const QString kChromium = QStringLiteral("/usr/bin/chromium");
// The reader's zoom in the check script: pixels a millimetre.
constexpr double kReaderPixelsPerMm = 3.8;
// Largest mean difference of a colour channel (0..255) between a rendered
// page and its picture, both reduced to a coarse grid.
constexpr double kMaxMeanDifference = 8.0;

TEST(OfdReader, PackageOpensInAThirdPartyReaderAndShowsThePictures) {
    if (!QFileInfo(kChromium).isExecutable()) {
        GTEST_SKIP() << "Chromium is not installed (" << kChromium.toStdString() << ")";
    }
    const QString modules = QStringLiteral(KOZU_OFD_READER_MODULES);
    if (!QFileInfo::exists(modules + QStringLiteral("/ofd.js/lib/ofd.umd.min.js")) ||
        !QFileInfo::exists(modules + QStringLiteral("/playwright-core/package.json"))) {
        GTEST_SKIP() << "the reader's npm packages are missing in " << modules.toStdString()
                     << ": run scripts/install-deps.sh";
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A landscape page at 96 dpi and a portrait page without resolution
    // (3.8 pixels a millimetre).
    const QVector<QString> pictures = {dir.filePath(QStringLiteral("扫描_1.jpg")),
                                       dir.filePath(QStringLiteral("扫描_2.jpg"))};
    ASSERT_TRUE(kozutest::writeJpeg(pictures[0], 760, 380, Density{1, 96, 96}));
    ASSERT_TRUE(kozutest::writeJpeg(pictures[1], 400, 600, Density{0, 0, 0}));
    const QString work = kozu::scanner::ofd::workFolderFor(dir.path(), pictures[0]);
    const auto first = kozu::scanner::ofd::readPictureGeometry(pictures[0]);
    ASSERT_TRUE(first.has_value());
    const kozu::scanner::ofd::PageSize area = kozu::scanner::ofd::pageSizeFor(*first);
    ofdGenerator generator;
    ASSERT_TRUE(generator.generateOFD(pictures, pictures.size(), work.toUtf8().constData(),
                                      area.width, area.height))
        << generator.failure().toStdString();

    const kozutest::ToolResult run = kozutest::runTool(
        QStringLiteral("node"), {QStringLiteral(KOZU_OFD_READER_SCRIPT), modules,
                                 work + QStringLiteral(".ofd"), pictures[0], pictures[1]});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The report is the last line; the browser may print before it.
    const QByteArray report = run.output.trimmed().split('\n').last();
    const QJsonObject result = QJsonDocument::fromJson(report).object();
    ASSERT_EQ(result.value(QStringLiteral("pages")).toInt(), 2) << run.output.toStdString();
    const QJsonArray pages = result.value(QStringLiteral("results")).toArray();
    const double sizes[2][2] = {{760 * 25.4 / 96, 380 * 25.4 / 96}, {105, 157}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject page = pages.at(i).toObject();
        EXPECT_NEAR(page.value(QStringLiteral("width")).toDouble(),
                    sizes[i][0] * kReaderPixelsPerMm, 2.0);
        EXPECT_NEAR(page.value(QStringLiteral("height")).toDouble(),
                    sizes[i][1] * kReaderPixelsPerMm, 2.0);
        const QJsonObject diff = page.value(QStringLiteral("diff")).toObject();
        ASSERT_TRUE(diff.contains(QStringLiteral("mean"))) << run.output.toStdString();
        EXPECT_LT(diff.value(QStringLiteral("mean")).toDouble(), kMaxMeanDifference)
            << run.output.toStdString();
    }
}

}  // namespace
