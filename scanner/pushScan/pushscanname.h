#pragma once

// Rules of the push-file receiver that need no socket and no file: the name a
// pushed file gets, and which peers may push.

#include <QDateTime>
#include <QHostAddress>
#include <QString>

namespace kozu::scanner::push {

// Date and time text that stands in for a missing name and starts the Linux
// build's names.
inline constexpr const char* kTimeNameFormat = "yyyy-MM-dd_hh-mm-ss-zzz";

// The device's "FileName" text split as the receiver uses it.
struct PushName {
    QString base;       // text before the first '.'
    QString fileName;   // the base after its last '/' or '\'; may be empty
    QString extension;  // text between the first and second '.', up to a '/' or '\'
};
PushName splitPushName(const QString& nameText);

// Characters that no file name may hold here ('/', '\', ':', '*', '?', '"',
// '<', '>', '|') replaced by '_'; control and formatting characters
// (bidirectional overrides and isolates among them) and line or paragraph
// separators dropped.
QString replaceReserved(const QString& text);

// The path of a pushed file from the save folder text and the device's name
// text. The plain form is save folder + name + "." + extension; with
// `timeStamped` (the Linux build) it is save folder, the time text, "push",
// the base's last four characters for JPEG files, joined by '_', then "." and
// the extension. A name that is empty, "." or ".." becomes the time text. The
// extension is left out with its dot when there is none. Nothing of the name
// text can lead out of the save folder.
QString pushFilePath(const QString& saveFolder, const QString& nameText, const QDateTime& now,
                     bool timeStamped);

// Whether a connection from `peer` may push: only the current device, with
// both addresses compared as IPv4 when they are (an IPv4-mapped IPv6 peer
// counts as its IPv4 address).
bool isPushPeerAllowed(const QHostAddress& peer, const QString& deviceIp);

}  // namespace kozu::scanner::push
