#pragma once

// Check and clean-up of one sing-box outbound or endpoint that comes from a
// foreign configuration, before it is stored or written into a configuration
// of our own.

#include "model/errors.h"

#include <QJsonObject>
#include <QString>

#include <utility>

namespace davad {

// Refusal of a foreign sing-box item.
class SingboxSanitizeError : public Error {
 public:
  using Error::Error;
};

// Returns the section the item belongs to ("outbound" or "endpoint") and the
// cleaned item: keys naming local files or programs removed, the Shadowsocks
// plugin checked, name resolution pointed at "dns-direct", and an old-style
// WireGuard outbound turned into an endpoint. The item itself is not changed.
// `inDetourChain` marks an item reached through another item's "detour".
// Throws SingboxSanitizeError for a type or plugin that is not allowed.
std::pair<QString, QJsonObject> sanitizeSingboxItem(const QJsonObject& item, bool isEndpoint,
                                                    bool inDetourChain);

}  // namespace davad
