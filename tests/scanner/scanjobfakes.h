#pragma once

// A scan task in place of the protocol client's, for the main window's scan
// job: each call plays the next step of a script on the pool thread. A step
// may report an error or ask for the next platen page through the protocol
// client's own signals (queued to the window, as the real task's are) and
// writes its pages into the output folder under the names the device library
// gives them.

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

#include "kozumfpscannaming.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"

namespace kozutest {

struct ScanStep {
    ScanStep(QStringList names = {}, int code = 0, QString text = {}, bool askNext = false)
        : deviceNames(std::move(names)),
          errCode(code),
          errText(std::move(text)),
          askNextPage(askNext) {}

    QStringList deviceNames;  // the device's names of the pages; none: no files
    int errCode = 0;          // reported when not 0
    QString errText;
    bool askNextPage = false;  // the device waits for the next platen page
};

class FakeScans {
public:
    QVector<ScanStep> steps;  // the last one repeats
    // Runs on the pool thread inside each call, before the step's reports.
    std::function<void(int call)> during;

    int calls() const { return m_calls; }
    // The most tasks that ran at one time.
    int mostAtOnce() const { return m_mostAtOnce; }
    QVector<KozuScannerParam> seen() const {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }

    MainWindow::ScanTaskRunner runner(protocolClient* client) {
        return [this, client](KozuScannerParam record, QString dstPath, QString) {
            const int call = m_calls++;
            const int atOnce = ++m_running;
            int most = m_mostAtOnce;
            while (atOnce > most && !m_mostAtOnce.compare_exchange_weak(most, atOnce)) {
            }
            struct Leave {
                std::atomic<int>& running;
                ~Leave() { --running; }
            } leave{m_running};
            {
                QMutexLocker lock(&m_mutex);
                m_seen << record;
            }
            if (during) {
                during(call);
            }
            const ScanStep step =
                steps.isEmpty() ? ScanStep{} : steps.at(qMin(call, steps.size() - 1));
            if (step.errCode != 0) {
#if KOZU_WINDOWS_BUILD
                emit client->sigSendErrMsgShowUi(step.errText, step.errCode);
#else
                emit client->sigSendErrMsgShowUi(step.errText);
#endif
            }
            if (step.askNextPage) {
                emit client->sendShowScanCotinueUi();
            }
            QVector<QString> files;
            for (const QString& deviceName : step.deviceNames) {
                const QString name = kozu::scannaming::finalName(
                    record.FileName, deviceName, record.FileFormat, kozu::scannaming::Rule::Single);
                const QString path = QDir(dstPath).filePath(name);
                QImage page(400, 400, QImage::Format_RGB32);
                page.fill(Qt::white);
                if (path.endsWith(QLatin1String(".pdf"))) {
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write("%PDF-1.4\n");
                } else {
                    page.save(path, "jpg");
                }
                files << path;
            }
            return files;
        };
    }

private:
    std::atomic<int> m_calls{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
    mutable QMutex m_mutex;
    QVector<KozuScannerParam> m_seen;
};

}  // namespace kozutest
