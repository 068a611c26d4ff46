#pragma once

#include "model/models.h"

namespace davad {

// The settings a connection really runs with. A "proxy" connection with the
// generated login opens its local port without login; the port is opened to
// the local network only behind a login of the user's own.
AppSettings connectionSettings(const AppSettings& settings, bool localAuthAuto);

}  // namespace davad
