#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace davad {

// The one writer for JSON text that leaves the process: configuration files,
// the service pipe, stored data. Qt's reader drops a U+FEFF that starts a
// string or a key, and Qt's writer writes it raw, so a password beginning
// with U+FEFF would change on its way back; here every U+FEFF is escaped.
QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format = QJsonDocument::Compact);
QByteArray jsonText(const QJsonArray& array, QJsonDocument::JsonFormat format = QJsonDocument::Compact);

}  // namespace davad
