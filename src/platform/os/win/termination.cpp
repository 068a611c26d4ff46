#include "platform/os/termination.h"

namespace davad::os {

// Windows ends a program through its windows and the session, not by signals.
int terminationRequestFd() {
  return -1;
}

void takeTerminationRequests() {}

}  // namespace davad::os
