#pragma once

#include <QString>

class QLocalSocket;

namespace davad::platform {

// The privileged service as the system knows it, and the pipe it serves.
inline const QString kServiceName = QStringLiteral("VodevUVOService");
inline const QString kServicePipeName = QStringLiteral("VodevUVO.Service");

// True when the process serving the connected socket runs as LocalSystem (on
// other systems: as the stand-in's system user). Only such a server may be
// trusted as the Davad VPN service.
bool isServedBySystem(const QLocalSocket& socket);

}  // namespace davad::platform
