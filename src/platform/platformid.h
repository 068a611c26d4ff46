#pragma once

#include <QString>

namespace davad::platform {

// The platform this client is built for, as the generators and the update site name it.
QString platformId();

}  // namespace davad::platform
