#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Values that code above the platform layer keeps across runs, in the
// platform state store "state.ini".
namespace davad::platform {

QVariant persistentValue(const QString& key);
// Written to disk at once.
void setPersistentValue(const QString& key, const QVariant& value);

// A file of the state store that could not be read as it opened: it was set
// aside under `setAsideAs` (empty when it could not be moved) and its values
// were not taken. The store also holds the user's proxy settings to restore.
struct UnreadableState {
  QString path;
  QString setAsideAs;
};
// Those of "state.ini" and the older per-user file it took over, opening the
// store first if it is not open yet.
QList<UnreadableState> unreadableState();

}  // namespace davad::platform
