#pragma once

#include <QJsonValue>
#include <QString>

namespace davad::update {

// "Windows" or "Linux", for the user agent and messages.
QString platformTitle(const QString& platformId);
// A rejected manifest value as quoted in a message: a string cleaned, any
// other value as its compact JSON; at most 200 characters, empty when absent.
QString shown(const QJsonValue& value);

}  // namespace davad::update
