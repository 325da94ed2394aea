/*
 * Holds the device text and a scan record built from an empty JSON object; both task slots do
 * nothing.
 */
#include "threadgetscanfile.h"

#include "kozumfpparams.h"

threadGetScanFile::threadGetScanFile(const QString& deviceInfo, QObject* parent)
    : QObject(parent),
      strDeviceInfo(deviceInfo),
      pScanStartParam(std::make_unique<KozuMfpScanStartParam>(QStringLiteral("{}"))) {}

// Defined here because the unique_ptr needs the complete record type to delete it.
threadGetScanFile::~threadGetScanFile() = default;

void threadGetScanFile::startThreadTask() {}

void threadGetScanFile::stopThreadScanTask() {}
