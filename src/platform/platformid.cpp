#include "platform/platformid.h"

namespace davad::platform {

QString platformId() {
  return QStringLiteral("windows");
}

}  // namespace davad::platform
