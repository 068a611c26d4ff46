#pragma once

#include "model/models.h"

#include <QString>
#include <QStringList>

namespace davad {

// Settings a running connection is built from: changing one restarts it.
extern const QStringList kConnectionKeys;
// Settings only a TUN connection is built from.
extern const QStringList kTunOnlyKeys;

// The keys whose values differ between the complete JSON forms of the two
// settings, in the order of that form; empty when nothing really changed.
QStringList changedSettingKeys(const AppSettings& before, const AppSettings& after);

// Whether changing these keys restarts a connection that runs in `activeMode`
// (the mode it was started in, not the new setting).
bool changeNeedsRestart(const QStringList& changedKeys, const QString& activeMode);

}  // namespace davad
