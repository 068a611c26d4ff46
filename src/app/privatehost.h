#pragma once

#include <QString>

namespace davad {

// Whether a host (an address or a name, as a URL gives it) lies on this
// machine or the local network, at least as strictly as the device-header
// policy judges hosts. Names are judged without resolving them: a dotless
// name, the names under the local-network suffixes and the names of this
// machine count as local.
bool isPrivateOrLoopbackHost(const QString& host);

}  // namespace davad
