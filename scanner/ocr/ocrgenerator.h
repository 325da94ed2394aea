#pragma once

// Character recognition of one picture into a searchable PDF (the picture
// with an invisible text layer) and a UTF-8 text file, over the Tesseract
// engine with its simplified-Chinese language data.
//
// One object serves one run of the OCR worker and lives on the worker's
// thread; every startOCR call makes, uses and releases its own engine.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
class TessResultRenderer;
}  // namespace tesseract

class ocrGenerator : public QObject {
    Q_OBJECT

public:
    // Result codes of startOCR.
    enum Result {
        kOcrOk = 0,             // both output files written
        kOcrNoData = 1,         // the engine could not be initialised
        kOcrPageFailed = 2,     // page processing failed (or was stopped)
        kOcrTextFileFailed = 3  // the text file could not be written
    };

    using RendererList = std::vector<std::unique_ptr<tesseract::TessResultRenderer>>;

    explicit ocrGenerator(QObject* parent = nullptr);
    ~ocrGenerator() override;

    // The folder holding the language data and the PDF font, as UTF-8
    // bytes. Empty (the default) is the program's folder.
    void setDataPath(const QByteArray& utf8Folder) { m_dataPath = utf8Folder; }
    QByteArray dataPath() const;

    // Asked after each recognised page; when it answers true the picture
    // stops there and startOCR fails with kOcrPageFailed.
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }

    // Recognises the picture at `inputFile` (UTF-8) and writes
    // `outputBase`.pdf and `outputBase`.txt (UTF-8). The text file holds the
    // text of every page, pages separated by a form feed. Returns a Result.
    // On failure no PDF written by this call is left behind.
    int startOCR(const char* inputFile, const char* outputBase);

    // Fills `renderers` with the result renderers the engine's variables ask
    // for, each writing `outputBase` plus its own extension. A renderer that
    // cannot open its output is left out and noted on the console. When two
    // or more are made, the first heads the chain and owns the others (their
    // slots are emptied). False when any renderer could not be made.
    static bool PreloadRenderers(tesseract::TessBaseAPI* api, RendererList& renderers,
                                 int pageSegMode, const char* outputBase);

private:
    QByteArray m_dataPath;
    std::function<bool()> m_stopCheck;
};
