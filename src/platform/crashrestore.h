#pragma once

// Puts the system proxy back when the client crashes while it holds the proxy.
namespace davad::platform {

// Installs the last-chance crash handler and the terminate handler. Each one
// restores the proxy when the emergency flag is armed, at most once in all:
// the registry values prepared when the proxy was set, and nothing while
// another thread is changing the proxy or the state store.
void installCrashHandler();

// Arms or disarms the emergency flag.
void setEmergencyProxyRestore(bool armed);

}  // namespace davad::platform
