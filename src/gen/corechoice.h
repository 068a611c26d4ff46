#pragma once

#include "model/corekind.h"
#include "model/models.h"

#include <QList>
#include <QString>

namespace davad {

// The cores that can run the profile, most suitable first; empty when none can.
QList<CoreKind> supportedCores(const Profile& profile);

// The core to run the profile on: the preferred one ("auto", "sing-box" or "xray")
// when it can, else the most suitable. Throws UnsupportedProfile when no core can.
CoreKind pickCore(const Profile& profile, const QString& preferredCore);

}  // namespace davad
