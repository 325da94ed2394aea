#pragma once

// The OCR worker: lives in a thread of its own and turns the pictures of a
// scan, one after another, into searchable PDFs and text files beside them
// (ocrGenerator). Every run reports exactly one result, also when it fails
// or is stopped.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class thCreateOcr : public QObject {
    Q_OBJECT

public:
    // Wait step while a start came before its file list.
    static constexpr unsigned int kListWaitMs = 300;

    explicit thCreateOcr(QObject* parent = nullptr);

    // Hands over the pictures of the next run (called from the GUI thread
    // before the start signal is sent).
    void init(QVector<QString> files);
    // Waits `ms` milliseconds while the thread's events run.
    void delayMSec(unsigned int ms);

    // Asks a run in progress to stop after the page being recognised; the
    // run then reports failure. Any thread; it holds until the object goes.
    void requestStop() { m_stop = true; }
    // The folder of the language data as UTF-8 bytes; empty (the default)
    // is the program's folder.
    void setDataPath(const QByteArray& utf8Folder);
    // The full paths of the engine's data files missing from that folder.
    QStringList missingDataFiles() const;

signals:
    // On success the PDF and text paths of the last picture joined by "\n";
    // on failure the one output path the failure concerns (empty when the
    // run had no picture).
    void sendCreateOcrResult(bool isOk, QString strFile);

public slots:
    // One run over the handed-over pictures.
    void getMsgStartCreateOcr();

private:
    std::atomic<bool> isListReady{true};
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;  // guards vecFiles and m_dataPath
    QVector<QString> vecFiles;
    QByteArray m_dataPath;
};
