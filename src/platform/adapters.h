#pragma once

#include <QString>

namespace davad::platform {

// Friendly name of the real (physical) adapter that traffic should leave
// through, or empty when there is none. The system is asked on every call.
QString physicalInterface();

// Friendly name of a physical adapter, only when the default route currently
// goes through a virtual, VPN or tunnel adapter; else empty.
QString bypassInterface();

}  // namespace davad::platform
