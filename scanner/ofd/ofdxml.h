#pragma once

// The XML parts of an OFD package as text: pure functions, no files. Every
// part starts with the XML declaration followed directly by its root
// element; elements carry the "ofd" prefix and the root declares it. There
// is no whitespace between tags except a line feed after each page entry of
// Document.xml and after each resource entry of DocumentRes.xml.
//
// Unit identifiers: page i (from 0) is 4i + 1, its layer 4i + 2, its image
// object 4i + 3, and the image object refers to resource 4i + 4, which is
// picture k = i + 1 (resource k has the identifier 4k). The highest
// identifier of a document of n pictures is 4n.
//
// Numbers are written with six decimals and a decimal point, whatever the
// user's locale.

#include <QByteArray>
#include <QDateTime>
#include <QVector>

namespace kozu::scanner::ofd {

// A page's size in millimetres.
struct PageSize {
    double width = 0;
    double height = 0;
};

// The namespace every part declares for the "ofd" prefix.
inline constexpr char kOfdNamespace[] = "http://www.ofdspec.org/2016";

// "652.000000": six decimals and a decimal point.
QByteArray formatNumber(double value);

// "yyyy-MM-ddThh:mm:ss" of a local time.
QByteArray creationDate(const QDateTime& localTime);

// OFD.xml: the document entry with its identifier and creation time.
QByteArray ofdEntryXml(const QByteArray& docId, const QDateTime& localTime);

// Doc_0/Document.xml: the default page area and the list of `pages` pages.
QByteArray documentXml(const PageSize& area, int pages);

// Doc_0/DocumentRes.xml: one image resource "Image_k.<extension>" per
// picture, k from 1, with the pictures' extensions in order.
QByteArray documentResXml(const QVector<QByteArray>& extensions);

// Doc_0/PublicRes.xml: empty font and colour-space lists.
QByteArray publicResXml();

// Doc_0/Pages/Page_i/Content.xml with unit base 4i: one layer holding one
// image object that fills the page.
QByteArray contentXml(const PageSize& page, int unitBase);

}  // namespace kozu::scanner::ofd
