#pragma once

// What the configuration filter refuses before a core starts, checked at
// import already, so an item that could never connect is not stored.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace davad {

// Field names must be printable ASCII and unique within an object ignoring
// case; returns the filter's message for the first that is not.
std::optional<QString> configKeyProblem(const QJsonValue& value);

// A server address holding NUL or another control character.
bool hasControlCharacter(const QString& address);

}  // namespace davad
