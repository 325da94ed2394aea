/*
 * Puts together the text of each XML part in memory; writing it out is left to the caller. The
 * parts refer to each other by a shared numbering: page i, from 0, owns the IDs 4i+1 (page), 4i+2
 * (layer), 4i+3 (image object) and 4i+4 (image resource). documentXml, documentResXml and
 * contentXml each work out their share of it separately, so a change to the scheme has to be made
 * in all three and in the unit base their caller passes.
 */
#include "ofd/ofdxml.h"

#include <cstdio>

namespace kozu::scanner::ofd {

namespace {

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QByteArray rootAttribute() {
    return QByteArrayLiteral(" xmlns:ofd=\"") + kOfdNamespace + '"';
}

// The order is x, y, width, height in millimetres, with the corner at 0 0: a page of 210 by 297
// gives "0 0 210.000000 297.000000".
QByteArray boxText(const PageSize& size) {
    return "0 0 " + formatNumber(size.width) + ' ' + formatNumber(size.height);
}

// Text content and attribute values: the five reserved characters escaped.
QByteArray escaped(const QByteArray& text) {
    // Goes over the input once, so the ampersands that the replacements bring in are not escaped
    // again. Bytes of multi-byte UTF-8 characters never equal a reserved character and pass
    // through unchanged.
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace

// Always six decimals with a point, so 209.97333333 becomes "209.973333".
QByteArray formatNumber(double value) {
    // QByteArray::number never looks at the C or the Qt locale.
    return QByteArray::number(value, 'f', 6);
}

QByteArray creationDate(const QDateTime& localTime) {
    // Digits of the C locale: integers never take a locale's digits.
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    char text[64];
    // Writes the fields as they stand, padded with zeros and without a time zone.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(),
                  date.day(), time.hour(), time.minute(), time.second());
    return QByteArray(text);
}

// The identifier is escaped because setDocumentId lets a caller supply any bytes.
QByteArray ofdEntryXml(const QByteArray& docId, const QDateTime& localTime) {
    return kDeclaration + "<ofd:OFD" + rootAttribute() +
           " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>" +
           escaped(docId) +
           "</ofd:DocID><ofd:Creator>OFD Generator Demo</ofd:Creator>"
           "<ofd:CreatorVersion>1.0</ofd:CreatorVersion><ofd:CreationDate>" +
           creationDate(localTime) +
           "</ofd:CreationDate></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
           "</ofd:DocBody></ofd:OFD>";
}

// MaxUnitID is the highest ID in use, the image resource of the last page: 12 for three pages.
QByteArray documentXml(const PageSize& area, int pages) {
    QByteArray text = kDeclaration + "<ofd:Document" + rootAttribute() +
                      "><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>" + boxText(area) +
                      "</ofd:PhysicalBox></ofd:PageArea>"
                      "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
                      "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:MaxUnitID>" +
                      QByteArray::number(4 * pages) +
                      "</ofd:MaxUnitID></ofd:CommonData><ofd:Pages>";
    // Page IDs go up in steps of four: the third page, i = 2, has ID 9 and lies in Pages/Page_2.
    for (int i = 0; i < pages; ++i) {
        text += "<ofd:Page ID=\"" + QByteArray::number(4 * i + 1) + "\" BaseLoc=\"Pages/Page_" +
                QByteArray::number(i) + "/Content.xml\"/>\n";
    }
    text += "</ofd:Pages></ofd:Document>";
    return text;
}

QByteArray documentResXml(const QVector<QByteArray>& extensions) {
    QByteArray text =
        kDeclaration + "<ofd:Res" + rootAttribute() + " BaseLoc=\"Res\"><ofd:MultiMedias>";
    // k counts from 1 and the list from 0. ID 4k equals the ResourceID of page k-1, as 4(k-1)+4 =
    // 4k.
    for (int k = 1; k <= extensions.size(); ++k) {
        text += "<ofd:MultiMedia ID=\"" + QByteArray::number(4 * k) +
                "\" Type=\"Image\"><ofd:MediaFile>Image_" + QByteArray::number(k) + '.' +
                escaped(extensions.at(k - 1)) + "</ofd:MediaFile></ofd:MultiMedia>\n";
    }
    text += "</ofd:MultiMedias></ofd:Res>";
    return text;
}

// Document.xml names this part, so it has to be there even though both lists are empty.
QByteArray publicResXml() {
    return kDeclaration + "<ofd:Res" + rootAttribute() +
           " BaseLoc=\"Res\"><ofd:Fonts></ofd:Fonts><ofd:ColorSpaces></ofd:ColorSpaces></ofd:Res>";
}

// The matrix scales the image, a unit square in OFD, to the full page. With unitBase 4 the layer
// is 6, the image object 7 and the resource 8, which is Image_2.
QByteArray contentXml(const PageSize& page, int unitBase) {
    return kDeclaration + "<ofd:Page" + rootAttribute() + "><ofd:Area><ofd:PhysicalBox>" +
           boxText(page) + "</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer ID=\"" +
           QByteArray::number(unitBase + 2) + "\" Type=\"Body\"><ofd:ImageObject ID=\"" +
           QByteArray::number(unitBase + 3) + "\" CTM=\"" + formatNumber(page.width) + " 0 0 " +
           formatNumber(page.height) + " 0 0\" Boundary=\"" + boxText(page) + "\" ResourceID=\"" +
           QByteArray::number(unitBase + 4) +
           "\"></ofd:ImageObject></ofd:Layer></ofd:Content></ofd:Page>";
}

}  // namespace kozu::scanner::ofd
