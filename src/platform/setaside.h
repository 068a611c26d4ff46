#pragma once

#include <QString>

namespace davad::platform {

// Moves a file the client cannot read out of the way without losing an
// earlier one: it becomes "<file>.bad", and a ".bad" already there is kept as
// "<file>.bad-YYYYMMDD-HHMMSS" (the time of its last write, UTC; the next
// free second when taken). Of those, the oldest and the four newest stay.
// Only directory entries move: a pipe, a device or a link is never read.
// Returns the path the file now has, or the empty text when it could not be
// moved: it then stays where it is.
QString setAside(const QString& path);

}  // namespace davad::platform
