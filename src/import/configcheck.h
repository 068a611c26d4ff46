#pragma once

// What the configuration filter refuses before a core starts, checked at
// import already, so an item that could never connect is not stored.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace davad {

// Field names must be printable ASCII and unique within an object ignoring
// case; returns the filter's message for the first that is not.
std::optional<QString> configKeyProblem(const QJsonValue& value);

// An Xray configuration with an outbound that names no protocol: the filter
// refuses such a configuration, so it could never connect.
bool hasOutboundWithoutProtocol(const QJsonObject& config);

// A server address holding NUL or another control character.
bool hasControlCharacter(const QString& address);

}  // namespace davad
