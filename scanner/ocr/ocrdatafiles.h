#pragma once

// The files the recognition engine reads from its data folder (the program's
// folder): the simplified-Chinese language data and the font of its PDF
// output. Without either a run cannot succeed, so the window asks first.

#include <QString>
#include <QStringList>

namespace kozu::scanner::ocr {

inline constexpr char kLanguageDataFile[] = "chi_sim.traineddata";
inline constexpr char kPdfFontFile[] = "pdf.ttf";

// The full paths of the data files that `folder` lacks (or holds only as
// something that is not a readable file), in the order above; empty when
// both are there.
QStringList missingDataFiles(const QString& folder);

}  // namespace kozu::scanner::ocr
