#include "platform/platformid.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

QString platformId() {
  return u"windows"_s;
}

}  // namespace davad::platform
