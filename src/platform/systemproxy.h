#pragma once

#include <QString>

// The per-user system proxy, pointed at the client's local mixed port while a
// "proxy" connection runs. What it replaced is kept in the platform state
// store until it is put back. "DAVAD_NO_SYSTEM_PROXY" turns all of it off.
namespace davad::platform {

// Points the system proxy at 127.0.0.1:`port`. The user's own settings are
// saved on the first call only, so a reconnect keeps them, and reach the disk
// before anything changes. False when the settings could not be written; when
// the saved copy cannot be written, nothing changes at all.
bool setSystemProxy(int port);

// Whose system proxy clearSystemProxy puts back: only the one this client
// set, or whatever is saved.
enum class ProxyClear { IfOurs, Always };

// Puts the saved settings back and forgets them.
void clearSystemProxy(ProxyClear which);

// True while the state store says the proxy is this client's: after a crash,
// the next start calls clearSystemProxy.
bool isStaleSystemProxy();

// The "--restore-proxy" launch: restores the proxy recorded in the state store
// of `dataDir` (empty: the usual data folder). Returns the exit code, 0.
int restoreProxyAndExit(const QString& dataDir);

}  // namespace davad::platform
