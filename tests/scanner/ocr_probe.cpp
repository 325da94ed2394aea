// Recognises one picture with the language data of its own program folder
// and exits with the result code: ocr_probe PICTURE OUTPUT_BASE (UTF-8).
#include <QCoreApplication>

#include "ocr/ocrgenerator.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 64;
    }
    ocrGenerator generator;
    return generator.startOCR(argv[1], argv[2]);
}
