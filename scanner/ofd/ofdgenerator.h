#pragma once

// The OFD document writer of the Linux build: packs pictures into one OFD
// document, a zip package holding a fixed tree of XML parts with each picture
// copied in unchanged as an image resource on a page of its own:
//
//   OFD.xml                          document entry
//   Doc_0/Document.xml               page area, resources, page list
//   Doc_0/DocumentRes.xml            one image resource per picture
//   Doc_0/PublicRes.xml              empty font and colour-space lists
//   Doc_0/Res/Image_k.<extension>    picture k (from 1), byte for byte
//   Doc_0/Pages/Page_i/Content.xml   page i (from 0): the picture, full page
//
// The tree is built in a private temporary folder and zipped into the
// package, which is moved into place only when complete; the temporary
// folder goes afterwards. Nothing is ever written at, deleted from or
// followed into the work folder's own path in the output folder. Any
// failure (a picture that cannot be read, a part that cannot be written, the
// zip failing) stops the export and leaves no package behind; an earlier
// package of the same name then stays as it was.
//
// Each page is as large as its picture at the picture's own resolution
// (without one, kPixelsPerMillimetre); the document's default page area is
// the size given by the caller. Step-by-step detail goes to the standard
// output and Qt's debug output.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <string>

#include "ofd/ofdxml.h"

class ofdGenerator : public QObject {
    Q_OBJECT

public:
    explicit ofdGenerator(QObject* parent = nullptr);

    // Writes `workFolder` + ".ofd" (UTF-8 bytes) from the first `count`
    // pictures, with the default page area `width` x `height` mm. True when
    // the complete package is in place; otherwise failure() says what went
    // wrong.
    bool generateOFD(QVector<QString> pictures, int count, const char* workFolder, double width,
                     double height);

    // What made the last export fail: the path of the picture, part,
    // folder or package concerned and the reason, for the log; empty after
    // success.
    QString failure() const { return m_failure; }
    // The path alone (empty where the failure concerns no path).
    QString failedItem() const { return m_failedItem; }

    // The single parts, each into `folder`; false when the file could not be
    // written completely.
    bool generateOFDxmlFile(const char* folder);
    bool generateDocumentxmlFile(const char* folder, double width, double height, int count);
    bool generateDocumentResxmlFile(const char* folder, const char** pictures, int count);
    bool generatePublicResxmlFile(const char* folder);
    bool generateContentxmlFile(const char* folder, double width, double height, int unitBase);

    // 0 when the folder exists already or was made, else -1.
    int createFolder(const char* path);
    // Removes a file, a symbolic link (never what it points to) or a folder
    // with everything in it. 0, or -1 when something could not be removed.
    int remove_dir(const char* path);
    // 1 when the path can be opened for binary reading (a folder counts).
    int check_exist_file(const char* path);
    // The characters after the last '.' of the path's file name, when that
    // dot is neither its first nor its last character; else empty.
    std::string get_extension(const char* path);

    // The folder zipper's operations.
    bool compressOutput(const char* folder, const char* zipPath);
    bool collectfileInDirtoZip(void* zipFile, const char* dir, const char* parentName);
    bool addFileToZip(void* zipFile, const char* nameInZip, const char* srcFile);

    // The creation time and the document identifier (for tests; by default
    // the local time and a fresh uuid4_generate identifier).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setDocumentId(std::function<QByteArray()> id) { m_documentId = std::move(id); }

    // Size of the blocks pictures are copied in.
    static constexpr std::size_t kCopyBlockBytes = 1024;

private:
    bool writePart(const std::string& path, const QByteArray& text);
    bool copyPicture(const std::string& source, const std::string& target);
    bool fail(const QString& item, const QString& reason);

    QString m_failure;
    QString m_failedItem;
    std::function<QDateTime()> m_clock;
    std::function<QByteArray()> m_documentId;
};

namespace kozu::scanner::ofd {

// The work folder of an export in `outFolder`: "ofd_" and the first
// picture's file name without its last suffix, so that pictures named alike
// up to a first dot ("scan.1.jpg", "scan.2.jpg") give packages of their own.
QString workFolderFor(const QString& outFolder, const QString& firstPicture);

}  // namespace kozu::scanner::ofd
