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
// Refuses urltest groups that can probe through a "direct" outbound and
// predefined DNS answers that send a probe target or an encrypted DNS server
// into the local network.
bool sanitizeSingboxProbes(const QJsonObject& config, QString* error);

// Keys that would bind a connection to a chosen interface or routing mark.
const QSet<QString>& privilegedDialKeys();
// An address with prefix length that a TUN interface may take.
bool isValidTunCidr(const QString& cidr);
// The rules of `section`'s "rules" array, without those that the final scrub
// would change: a rule that loses a condition matches more than it says.
void dropScrubbedRules(QJsonObject& section);
// Removes every member whose lower-case key is in `keys`.
void removeKeysCI(QJsonObject& object, const QSet<QString>& keys);
// The members whose lower-case key is in `allowed`, each under that key.
QJsonObject keepKeysLowered(const QJsonObject& object, const QSet<QString>& allowed);

}  // namespace davad::detail
