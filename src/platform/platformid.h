#pragma once

#include <QString>

namespace davad::platform {

// The platform this client is built for: "windows".
QString platformId();

}  // namespace davad::platform
