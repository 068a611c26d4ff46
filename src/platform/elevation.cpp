#include "platform/elevation.h"

#include "platform/os/service.h"

namespace davad::platform {

bool isElevated() {
  return os::processIsElevated();
}

}  // namespace davad::platform
