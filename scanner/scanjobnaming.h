#pragma once

// The base name of a scan job's output files: built from the settings
// dialog's prefix and naming flags (or the record's own name), and given a
// counter when files of that base name are already in the output folder, so
// that a job never replaces the files of an earlier one. Pure text rules and
// one folder listing; no window.

#include <QDateTime>
#include <QString>

#include "picnameinfos.h"

namespace kozu::scanner {

// Highest counter tried before the name is used as it is.
constexpr int kMaxOutputNameCounter = 9999;

// The job's base name. With a prefix: the prefix, then "_" and the date
// ("yyyy-MM-dd"), "_" and the time ("hh-mm-ss") and "_number", each when its
// flag is set. Without one: the record's name, "_", date and time
// ("yyyy-MM-dd_hh-mm-ss") and "_number". "number" is literal text; the device
// library puts the page numbers in its place.
QString scanOutputName(const QString& prefix, const PicNameInfos& flags, const QString& recordName,
                       const QDateTime& now);

// The part every output file of `name` starts with, as the device library
// names the files: a name holding "number" up to its last '_', any other name
// whole.
QString outputNameStem(const QString& name);

// `name`, or, when files of its stem are in `folder` (the stem followed by
// '.', '_' or '('), the first of name with "_2", "_3", ... added to its stem
// whose stem has no files there. An unreadable folder keeps the name.
QString freeOutputName(const QString& folder, const QString& name);

}  // namespace kozu::scanner
