#pragma once

#include <QUrl>

namespace davad {

// A public HTTPS endpoint that answers "/generate_204" with an empty 204. The
// running connection's latency and the tunnel checks ask it through the
// connection's own local port.
QUrl connectivityCheckUrl();

}  // namespace davad
