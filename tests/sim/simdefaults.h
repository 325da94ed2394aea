// What the simulated device answers when no rule says otherwise.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace kozusim {

constexpr quint16 kTypeConfig = 4;
constexpr quint16 kTypeState = 6;
constexpr quint16 kTypeGetFile = 0x0305;

// "ErrorCode" 0, "Description" and "ErrorDetails" empty.
QJsonObject baseReplyBody();
QJsonObject configReplyBody();
QJsonObject stateReplyBody();
// A get-file reply body; `fileSize` < 0 means no file part follows, and then
// "FileName" is empty (the end of a continuous scan).
QJsonObject getFileReplyBody(const QString& fileName, qint64 fileSize);
inline constexpr char kDefaultFileName[] = "IMG_0001.jpg";

// Body of a frame of `type` (request or reply number) when a rule gives none.
QJsonObject defaultReplyBody(quint16 type, qint64 fileSize);

// Types answered without any rule.
bool answersByDefault(quint16 requestType);

}  // namespace kozusim
