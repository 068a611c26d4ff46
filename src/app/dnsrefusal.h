#pragma once

#include <QString>
#include <optional>

#include "model/models.h"

namespace davad {

// Why the sanitiser would refuse every connection made with these DNS
// settings (an encrypted server on a private or dotless host, for one), on
// either core; nothing when both cores accept them. `coresDir` is the folder
// the cores run from, as the backends pass it to the sanitiser.
std::optional<QString> dnsRefusal(const AppSettings& settings, const QString& coresDir);

}  // namespace davad
