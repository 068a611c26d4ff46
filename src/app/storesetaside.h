#pragma once

#include <QString>

namespace davad {

// Moves a store that cannot be read out of the way without losing an earlier
// one: it becomes "<store>.bad", and a ".bad" already there is kept as
// "<store>.bad-YYYYMMDD-HHMMSS" (the time of its last write, UTC; the next
// free second when taken). Of those, the oldest and the four newest stay.
// Returns the path the store now has, or the empty text when it could not be
// moved: it then stays where it is.
QString setStoreAside(const QString& path);

}  // namespace davad
