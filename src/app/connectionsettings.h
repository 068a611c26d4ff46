#pragma once

#include "model/models.h"

namespace davad {

// The settings a connection really runs with. A "proxy" connection with the
// generated login opens its local port without login; the port is opened to
// the local network only behind a login of the user's own. After a failed
// TUN data-path check (`tunFallback`) a TUN connection runs on the "gvisor"
// stack with an MTU of at most 1500.
AppSettings connectionSettings(const AppSettings& settings, bool localAuthAuto, bool tunFallback);

}  // namespace davad
