#pragma once

#include <QString>

namespace davad::platform {

// The privileged service as the system knows it, and the pipe it serves.
inline const QString kServiceName = QStringLiteral("VodevUVOService");
inline const QString kServicePipeName = QStringLiteral("VodevUVO.Service");

}  // namespace davad::platform
