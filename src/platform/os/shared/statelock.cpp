#include "platform/os/crash.h"

namespace davad::os {

std::recursive_mutex& stateLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace davad::os
