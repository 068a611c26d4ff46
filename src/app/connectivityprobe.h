#pragma once

#include <QNetworkProxy>
#include <functional>

class QObject;

namespace davad {

// Sends one HEAD request to connectivityCheckUrl() through `proxy` (NoProxy:
// straight, so through the TUN when one is up), redirects not followed, and
// calls `done` with whether it answered 200 to 399 within `timeoutMs`. The
// request lives under `context` and never calls back after it is destroyed.
void probeConnectivity(QObject* context, const QNetworkProxy& proxy, int timeoutMs,
                       std::function<void(bool)> done);

}  // namespace davad
