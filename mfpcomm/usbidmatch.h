#pragma once

#include <QString>
#include <QtGlobal>

// How a USB device is named to the library: a VID text and a PID text, each
// one or more ids of four hexadecimal digits written one after the other
// (the PID text "02310275" names the products 0231 and 0275).
namespace kozu::usb {

inline constexpr int kIdDigits = 4;

// An id as the library reports it: four lower-case hexadecimal digits.
QString idText(quint16 id);

// The ids of a text, with a hexadecimal prefix ("0x", "0X") in front of an
// id and blanks around ids left out: " 0x206D" gives "206D", "0x0231 0x0275"
// gives "02310275".
QString plainIdText(const QString& text);

// Whether the text names the id. The text (without prefixes and blanks, see
// plainIdText) is read from its start as consecutive four-digit ids, each
// compared without regard to case; a run across two ids names nothing, and a
// trailing piece shorter than four characters names nothing.
bool idListNames(const QString& text, quint16 id);

}  // namespace kozu::usb
