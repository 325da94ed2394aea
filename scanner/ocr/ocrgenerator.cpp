#include "ocr/ocrgenerator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ocr/ocrpagetext.h"

namespace {

constexpr const char* kLanguage = "chi_sim";
// Fully automatic page segmentation.
constexpr int kPageSegMode = tesseract::PSM_AUTO;
// Between the texts of two pages when the engine names no separator.
constexpr const char* kDefaultPageSeparator = "\f";

// Ends and releases an engine on every path.
struct EngineDeleter {
    void operator()(tesseract::TessBaseAPI* api) const {
        api->End();
        delete api;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

bool boolVariable(const tesseract::TessBaseAPI* api, const char* name) {
    bool value = false;
    return api->GetBoolVariable(name, &value) && value;
}

// Keeps `renderer` when it could open its output; otherwise prints the
// failure with the system's error text and notes it.
void keepRenderer(ocrGenerator::RendererList& renderers,
                  std::unique_ptr<tesseract::TessResultRenderer> renderer,
                  const char* failureFormat, bool& allMade) {
    if (renderer->happy()) {
        renderers.push_back(std::move(renderer));
        return;
    }
    std::fprintf(stdout, failureFormat, std::strerror(errno));
    allMade = false;
}

// A file the picture readers know; anything else the engine would take
// for a list of picture names.
bool isPictureFile(const char* path) {
    l_int32 format = IFF_UNKNOWN;
    return findFileFormat(path, &format) == 0 && format != IFF_UNKNOWN;
}

}  // namespace

ocrGenerator::ocrGenerator(QObject* parent) : QObject(parent) {}

ocrGenerator::~ocrGenerator() = default;

QByteArray ocrGenerator::dataPath() const {
    return m_dataPath.isEmpty() ? QCoreApplication::applicationDirPath().toUtf8() : m_dataPath;
}

bool ocrGenerator::PreloadRenderers(tesseract::TessBaseAPI* api, RendererList& renderers,
                                    int pageSegMode, const char* outputBase) {
    using namespace tesseract;
    bool allMade = true;
    if (pageSegMode == PSM_OSD_ONLY) {
        renderers.push_back(std::make_unique<TessOsdRenderer>(outputBase));
    } else {
        if (boolVariable(api, "tessedit_create_hocr")) {
            keepRenderer(
                renderers,
                std::make_unique<TessHOcrRenderer>(outputBase, boolVariable(api, "hocr_font_info")),
                "Error, could not create hOCR output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_alto")) {
            keepRenderer(renderers, std::make_unique<TessAltoRenderer>(outputBase),
                         "Error, could not create ALTO output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_tsv")) {
            keepRenderer(
                renderers,
                std::make_unique<TessTsvRenderer>(outputBase, boolVariable(api, "hocr_font_info")),
                "Error, could not create TSV output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_pdf")) {
            keepRenderer(renderers,
                         std::make_unique<TessPDFRenderer>(outputBase, api->GetDatapath(),
                                                           boolVariable(api, "textonly_pdf")),
                         "Error, could not create PDF output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_write_unlv")) {
            api->SetVariable("unlv_tilde_crunching", "true");
            keepRenderer(renderers, std::make_unique<TessUnlvRenderer>(outputBase),
                         "Error, could not create UNLV output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_lstmbox")) {
            keepRenderer(renderers, std::make_unique<TessLSTMBoxRenderer>(outputBase),
                         "Error, could not create LSTM BOX output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_boxfile")) {
            keepRenderer(renderers, std::make_unique<TessBoxTextRenderer>(outputBase),
                         "Error, could not create BOX output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_wordstrbox")) {
            keepRenderer(renderers, std::make_unique<TessWordStrBoxRenderer>(outputBase),
                         "Error, could not create WordStr BOX output file: %s\n", allMade);
        }
        if (boolVariable(api, "tessedit_create_txt") || (renderers.empty() && allMade)) {
            keepRenderer(renderers, std::make_unique<TessTextRenderer>(outputBase),
                         "Error, could not create TXT output file: %s\n", allMade);
        }
    }
    // The first renderer heads the chain and owns the others.
    for (std::size_t i = 1; i < renderers.size(); ++i) {
        renderers.front()->insert(renderers[i].release());
    }
    if (renderers.size() > 1) {
        renderers.resize(1);
    }
    return allMade;
}

int ocrGenerator::startOCR(const char* inputFile, const char* outputBase) {
    qDebug() << "inputFilename is " << inputFile;
    qDebug() << "outputFilename is " << outputBase;
    std::printf("start ocr.....\n");

    const QString base = QString::fromUtf8(outputBase);
    const QString pdfPath = base + QStringLiteral(".pdf");
    const QString textPath = base + QStringLiteral(".txt");

    Engine api(new tesseract::TessBaseAPI());
    const QByteArray data = dataPath();
    if (api->Init(data.constData(), kLanguage, tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                  false) != 0) {
        std::fprintf(stderr, "Could not initialize tesseract.\n");
        qDebug() << "Could not initialize tesseract chi_sim file";
        return kOcrNoData;
    }
    api->SetVariable("tessedit_create_pdf", "1");

    if (!isPictureFile(inputFile)) {
        qDebug() << "ProcessPages fail: not a picture" << inputFile;
        std::printf("ProcessPages fail\n");
        return kOcrPageFailed;
    }

    RendererList renderers;
    const bool allMade = PreloadRenderers(api.get(), renderers, kPageSegMode, outputBase);
    // The PDF renderer opens its file when it is made: that file is this
    // call's to remove when the call fails.
    const bool pdfOpened = allMade && !renderers.empty();
    const char* separator = api->GetStringVariable("page_separator");
    auto* collector = new kozu::scanner::ocr::PageTextCollector(
        separator != nullptr ? separator : kDefaultPageSeparator, m_stopCheck);
    if (renderers.empty()) {
        renderers.emplace_back(collector);
    } else {
        renderers.front()->insert(collector);
    }

    auto fail = [&](int code) {
        renderers.clear();
        if (pdfOpened) {
            QFile::remove(pdfPath);
        }
        return code;
    };

    // The engine spreads a page over several threads. Their number follows
    // the machine's load: on a busy machine a fixed number of threads that
    // find no free core makes every page wait many times over.
    omp_set_dynamic(1);

    // A renderer that could not open its output (the PDF in a folder that
    // takes no file) fails the picture: the PDF is half of the result.
    const bool processed =
        allMade && api->ProcessPages(inputFile, nullptr, 0, renderers.front().get());
    std::printf("ProcessPages return: %d\r\n", processed ? 1 : 0);
    if (!processed || collector->pages() == 0 || !renderers.front()->happy()) {
        qDebug() << "ProcessPages fail";
        std::printf("ProcessPages fail\n");
        return fail(kOcrPageFailed);
    }

    // Every page's text: after a multi-page picture the engine itself holds
    // the last page's text only.
    const std::string& text = collector->text();
    std::printf("OCR output:\n%s", text.c_str());

    QSaveFile file(textPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "write " + textPath + " fail";
        return fail(kOcrTextFileFailed);
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        qDebug() << "write " + textPath + " fail";
        return fail(kOcrTextFileFailed);
    }
    renderers.clear();
    api->Clear();
    return kOcrOk;
}
