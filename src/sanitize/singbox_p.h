#pragma once

// The sing-box half of the sanitiser and its steps, in the order
// `sanitizeSingbox` runs them. Each step edits the configuration in place and
// returns false with one message when it refuses it.

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace davad::detail {

bool sanitizeSingbox(QJsonObject& config, const QString& appDir, QString* error);

bool sanitizeSingboxInbounds(QJsonObject& config, QString* error);
bool sanitizeSingboxOutbounds(QJsonObject& config, QString* error);
bool sanitizeSingboxEndpoints(QJsonObject& config, QString* error);
bool sanitizeSingboxDns(QJsonObject& config, QString* error);
bool sanitizeSingboxExperimental(QJsonObject& config, QString* error);
bool sanitizeSingboxRoute(QJsonObject& config, const QString& appDir, QString* error);

// Keys that would bind a connection to a chosen interface or routing mark.
const QSet<QString>& privilegedDialKeys();
// An address with prefix length that a TUN interface may take.
bool isValidTunCidr(const QString& cidr);
// Removes every member whose lower-case key is in `keys`.
void removeKeysCI(QJsonObject& object, const QSet<QString>& keys);
// The members whose lower-case key is in `allowed`, each under that key.
QJsonObject keepKeysLowered(const QJsonObject& object, const QSet<QString>& allowed);

}  // namespace davad::detail
