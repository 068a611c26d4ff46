#pragma once

#include <QString>
#include <mutex>

#include "platform/settingsfile.h"

namespace davad::platform {

// The platform state store "state.ini", shared by every platform function. The
// first call opens it; it lives until the process ends. Changes reach the
// file on sync().
SettingsFile& appSettings();

// Held around every use of the store and of the system proxy: the crash
// handlers, on whichever thread crashed, restore the proxy only when nobody
// else holds it.
std::recursive_mutex& storeLock();

// The folder the store opens in when not empty ("--restore-proxy" with a
// folder). Only a call before the store's first use has any effect.
void setStateDirOverride(const QString& dir);

}  // namespace davad::platform
