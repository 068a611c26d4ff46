#pragma once

class QLocalSocket;

namespace davad::platform {

// True when the process serving the connected socket runs as LocalSystem (on
// other systems: as the stand-in's system user). Only such a server may be
// trusted as the Davad VPN service.
bool isServedBySystem(const QLocalSocket& socket);

}  // namespace davad::platform
