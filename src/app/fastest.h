#pragma once

#include "model/models.h"

#include <QHash>
#include <QList>
#include <QString>

namespace davad {

// The server with the smallest measured latency (0 or more), the earliest in
// the list among equals; servers no core can run are passed over. Null when
// no server qualifies.
const Profile* fastestProfile(const QList<Profile>& profiles, const QHash<QString, int>& latency);

}  // namespace davad
