#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace davad {

// The one writer for JSON text that leaves the process: configuration files,
// the service pipe, stored data. Qt's reader drops a U+FEFF that starts a
// string or a key, and Qt's writer writes it raw, so a password beginning
// with U+FEFF would change on its way back; here every U+FEFF is escaped.
QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format = QJsonDocument::Compact);
QByteArray jsonText(const QJsonArray& array, QJsonDocument::JsonFormat format = QJsonDocument::Compact);

// The array QJsonArray::fromStringList makes, built through its text: Qt's
// reader fills one array in place, where fromStringList makes and drops a
// value for each element at twice the cost. The rule lists of every
// connection go through here.
QJsonArray stringArray(const QStringList& texts);

}  // namespace davad
