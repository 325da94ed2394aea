#pragma once

// Names of the OCR results of a picture: "ocr_" and the picture's base name
// (its file name up to the first dot) in the picture's own folder, followed
// by ".pdf" and ".txt". Pure text rules.

#include <QSet>
#include <QString>

namespace kozu::scanner::ocr {

// Highest counter tried for a name already taken in one run.
constexpr int kMaxOutputBaseCounter = 9999;

// The output base of `picture`: "%1/ocr_%2" with the picture's absolute
// folder and its base name.
QString outputBase(const QString& picture);

// The output base of `picture` within one run: outputBase, or, when an
// earlier picture of the run already took it (two pictures named alike up
// to their first dot), that base with "_2", "_3", ... added. The result is
// added to `taken`. Empty when every counter is taken.
QString distinctOutputBase(const QString& picture, QSet<QString>& taken);

}  // namespace kozu::scanner::ocr
