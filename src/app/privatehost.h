#pragma once

#include <QString>

namespace davad {

// Whether a host (an address or a name, as a URL gives it) lies on this
// machine or the local network. Names are judged without resolving them: a
// dotless name and the names under the local-network suffixes count as local.
bool isPrivateOrLoopbackHost(const QString& host);

}  // namespace davad
