#pragma once

// The client's picture conversions: a multi-page TIFF split into one JPEG per
// page, pictures (or every page of one TIFF) written into one PDF, and one
// TIFF page read for the preview. A stateless tool: each caller makes one on
// its own stack, calls one operation on its own thread and lets it go.
//
// Kinds are told by the suffix of the first path, compared case-sensitively
// with lower-case words ("tif", "tiff", "jpg", "jpeg"). Produced files lie in
// the first source's folder and are named after its base name (the file name
// up to its first dot).
//
// No operation removes a source file: that is the caller's step, taken only
// after an operation has reported success. An operation reports success only
// when every output it promises is on disk; one that could write only some of
// its pages reports failure and leaves none of them behind.

#include <QImage>
#include <QObject>
#include <QPageSize>
#include <QString>
#include <QVector>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class tiffCovert : public QObject {
    Q_OBJECT

public:
    explicit tiffCovert(QObject* parent = nullptr);

    // Splits one TIFF (".tif") into "<folder>/<base>_<n>.jpg", n from 1, JPEG
    // quality 100, an existing file of that name replaced. `dstFiles` gets
    // the names in page order. False when the list is not exactly one ".tif",
    // the file holds no readable page, or any page could not be decoded or
    // written; then no page file of this call is left and `dstFiles` is empty.
    bool covertTiffToJpg(QVector<QString> srcFiles, QVector<QString>& dstFiles);

    // Writes "<folder>/<base>.pdf" beside the first picture: one portrait page
    // per picture, or per page of a TIFF (then further entries are ignored),
    // with 10-point margins, every picture drawn at the scale that fits the
    // first one to the printable width, or smaller where that scale would
    // take a picture past the printable area (aspect kept, nothing cut off).
    // `pdfPath` is set to that path as soon as the list is not empty. False
    // when a suffix is not supported, a picture does not decode, or the PDF
    // could not be written; then no PDF is left there and an existing one
    // keeps its contents. When the file cannot be opened for writing,
    // cannotOpenFile is emitted with its path first.
#if KOZU_WINDOWS_BUILD
    // Page size by the scan's size word (see pdfPageSizeFor).
    bool picToPdf(QVector<QString> pictures, QString& pdfPath, QString sizeWord);
#else
    // Always A4 pages.
    bool picToPdf(QVector<QString> pictures, QString& pdfPath);
#endif

    // Page `index` (from 0) of a ".tif" file, decoding only that page; a null
    // image for another suffix, an index out of range, a page that does not
    // decode, or on LoongArch systems. `flag` is unused.
    QImage getTiffSinglePic(QString path, int index, bool flag);

    // Enlargement of 1200 dpi results by `factor`, done in this process by
    // the Linux build; the Windows build's bodies change nothing and report
    // failure. Each rewrites its files only through temporary files beside
    // them and a rename, and only when every page was enlarged: on failure
    // the sources stay as they were.
    //
    // Every JPEG replaced by its enlargement under its own name. False for
    // an empty list or when any picture failed.
    bool jpegScale(QVector<QString> files, int factor);
    // The pages of exactly one ".tif" enlarged and the file rewritten in
    // place. True when the file was rewritten; `dst` is not used.
    bool tiffScale(QVector<QString> files, QString& dst, int factor);
    // Like picToPdf (A4 pages), with every picture, or every page of a TIFF,
    // enlarged by `factor` before it is drawn, so the PDF carries `factor`
    // times the pixel density.
    bool picToPdfScale(QVector<QString> files, QString& pdfPath, int factor);

signals:
    // The PDF file `path` could not be opened for writing. Emitted on the
    // thread that converts, before the operation returns false; the window
    // tells the user (the warning box "write File" / "Cannot open
    // file:\n<path>").
    void cannotOpenFile(QString path);
};

namespace kozu::scanner::picconvert {

// Page margin of produced PDFs on every side, in points.
inline constexpr double kPdfMarginPoints = 10.0;
// JPEG quality of the pages split from a TIFF.
inline constexpr int kTiffPageJpegQuality = 100;

// The page of a size word, upper-cased first: "LETTER" US Letter, "LEGAL" US
// Legal, "A5" A5, "B5" ISO B5, anything else (an empty word included) A4.
QPageSize pdfPageSizeFor(const QString& sizeWord);

// "<absolute folder>/<base name>.pdf" of the first source.
QString pdfPathFor(const QString& firstSource);

// "<absolute folder>/<base name>_<page>.jpg" of a TIFF, page from 1.
QString tiffPagePathFor(const QString& tiffPath, int page);

}  // namespace kozu::scanner::picconvert
