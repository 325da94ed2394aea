#pragma once

// The pieces of the conversions after a scan that need no protocol client:
// names, argument lists, the reading of pdfinfo's output, and one bounded
// run of an outside program. Programs are started with an argument list,
// never through a shell.

#include <QByteArray>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kozu::scanner::postscan {

// Wait for an outside program to start.
inline constexpr int kProgramStartWaitMs = 30000;
// Wait for Ghostscript and pdfinfo to end.
inline constexpr int kProgramFinishWaitMs = 30000;
// Wait for ImageMagick to end: a 1200 dpi conversion of many pages takes long,
// but never unbounded.
inline constexpr int kMagickFinishWaitMs = 10 * 60 * 1000;
// Wait for a program that was killed at its bound to go.
inline constexpr int kKillWaitMs = 5000;
// A file copied back into place is read and written this much at a time.
inline constexpr qint64 kCopyChunkBytes = 64 * 1024;

inline const QString kGhostscriptProgram = QStringLiteral("gs");
inline const QString kPdfinfoProgram = QStringLiteral("pdfinfo");

struct ProgramRun {
    bool started = false;
    bool finished = false;  // ended on its own within the bound
    int exitCode = -1;      // -1 unless it ended normally
    QByteArray output;      // standard output only
    bool succeeded() const { return started && finished && exitCode == 0; }
};

// Starts `program` with `arguments` and waits at most the given times; a
// program still running at the bound is killed. Runs in no working folder
// of its own and reads only standard output.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int startWaitMs,
                      int finishWaitMs);

// "<absolute folder>/<name up to its first '.'>".
QString basePathOf(const QString& file);
// The text after the last '.' of the name.
QString suffixOf(const QString& file);
// The name (text after the last '/').
QString fileNameOf(const QString& file);

// Standard output read as Latin-1 up to the first zero byte, split at "\n"
// with empty lines kept.
QStringList outputLines(const QByteArray& output);

// The page count from pdfinfo's lines: the first line holding "Pages:",
// split at single blanks, the last part that reads as a decimal number; 0
// without one.
int pagesFromPdfinfo(const QStringList& lines);

// Ghostscript's arguments for JPEG pages "<prefix>_<n>.jpg" of `pdfPath` at
// `resolution` dots per inch.
QStringList ghostscriptArguments(const QString& pdfPath, const QString& resolution,
                                 const QString& pagePrefix);
// "<prefix>_1.jpg" ... "<prefix>_<count>.jpg".
QVector<QString> pdfPagePaths(const QString& pagePrefix, int count);

// The 1200 dpi conversion's plan by the user's format token.
enum class Magick1200Kind { Pdf, Tiff, Jpeg, Other };
struct Magick1200Plan {
    Magick1200Kind kind = Magick1200Kind::Other;
    QString output;
    QStringList arguments;
};
// `firstFile` is the first received file, `conversionFolder` ends with "/".
Magick1200Plan magick1200PlanFor(const QString& fileFormat, const QString& firstFile,
                                 const QString& conversionFolder, const QString& dstPath);
// The image tool to run: `chosen` (a check's), else magickProgram().
QString imageToolOr(const QString& chosen);

// The second run that makes the small display copy of a 1200 dpi TIFF.
QStringList magickTiffDisplayArguments(const QString& tiff1200, const QString& displayCopy);

// The pixel size of a picture file (page `page` of a multi-page file) as its
// header tells it; invalid when it cannot be read.
QSize picturePixelSize(const QString& file, int page = 0);
// Each picture in `files` is now twice as wide and high as its copy in
// `copies` (same order).
bool allEnlarged(const QVector<QString>& files, const QVector<QString>& copies);
// The multi-page file holds one page for each copy, each twice as wide and
// high as its copy.
bool holdsEnlargedPages(const QString& file, const QVector<QString>& copies);
// The names of the entries of `folder`.
QSet<QString> entriesOf(const QString& folder);
// The files in `folder` that are not among `before` and whose names begin
// with the base name of one of `files`: what a failed run over those files
// left there.
QVector<QString> leftoversOf(const QString& folder, const QSet<QString>& before,
                             const QVector<QString>& files);
// Puts `copy` in place of `target` as one step: the target is replaced only
// by the whole copy.
bool replaceWithCopy(const QString& copy, const QString& target);

// The user's temporary folder and "/kozuScan/tmpFiles/".
QString conversionFolder();
// ImageMagick under the program's own folder; not looked up on the path.
QString magickProgram();

}  // namespace kozu::scanner::postscan
