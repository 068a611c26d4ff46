#include "platform/os/pipe.h"

#include <sys/socket.h>

#include "platform/os/sim.h"

namespace davad::os {

bool pipeServerIsSystem(std::intptr_t pipe, const std::wstring&) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(pipe), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials || credentials.pid <= 0)
    return false;
  return credentials.uid == sim::systemUid();
}

}  // namespace davad::os
