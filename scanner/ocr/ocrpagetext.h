#pragma once

// A result renderer that writes nothing: it keeps the recognised text of
// every page the engine processes, in page order, so that a multi-page
// picture's text file holds all of its pages. It can also stop the engine
// between pages.

#include <tesseract/renderer.h>

#include <functional>
#include <string>

namespace kozu::scanner::ocr {

class PageTextCollector : public tesseract::TessResultRenderer {
public:
    // `separator` goes between the texts of two pages.
    explicit PageTextCollector(std::string separator, std::function<bool()> stopCheck = {});

    const std::string& text() const { return m_text; }
    int pages() const { return m_pages; }
    bool stopped() const { return m_stopped; }

protected:
    bool AddImageHandler(tesseract::TessBaseAPI* api) override;

private:
    std::string m_separator;
    std::function<bool()> m_stopCheck;
    std::string m_text;
    int m_pages = 0;
    bool m_stopped = false;
};

}  // namespace kozu::scanner::ocr
