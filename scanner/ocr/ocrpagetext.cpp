#include "ocr/ocrpagetext.h"

#include <tesseract/baseapi.h>

#include <memory>

namespace kozu::scanner::ocr {

namespace {

// The base renderer writes to the standard output for this name; the
// collector itself never writes.
constexpr const char* kNoOutputFile = "-";

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

}  // namespace

PageTextCollector::PageTextCollector(std::string separator, std::function<bool()> stopCheck)
    : tesseract::TessResultRenderer(kNoOutputFile, "txt"),
      m_separator(std::move(separator)),
      m_stopCheck(std::move(stopCheck)) {}

bool PageTextCollector::AddImageHandler(tesseract::TessBaseAPI* api) {
    const std::unique_ptr<char, TextDeleter> page(api->GetUTF8Text());
    if (m_pages > 0) {
        m_text += m_separator;
    }
    if (page) {
        m_text += page.get();
    }
    ++m_pages;
    if (m_stopCheck && m_stopCheck()) {
        m_stopped = true;
        return false;
    }
    return true;
}

}  // namespace kozu::scanner::ocr
