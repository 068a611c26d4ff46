#pragma once

// Whole foreign core configurations found in subscriptions and pasted text.

#include "model/models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace davad {

// An Xray configuration has an outbound with a string "protocol".
bool isXrayConfig(const QJsonObject& config);
// The whole configuration kept as the custom configuration of one profile;
// no profile when it has no proxy outbound. `index` is the configuration's
// position in the array that carried it (0 for a lone object).
std::optional<Profile> profileFromXrayConfig(const QJsonObject& config, const QString& groupId, int index);

// A sing-box configuration has an outbound with a string "type", or an "endpoints" array.
bool isSingboxConfig(const QJsonObject& config);
// One profile per proxy outbound, then per endpoint, each keeping its cleaned
// item and the cleaned items of its detour chain. A refused item adds one
// message to `warnings` (when given) and the import goes on.
QList<Profile> profilesFromSingboxConfig(const QJsonObject& config, const QString& groupId,
                                         QList<QString>* warnings);

}  // namespace davad
