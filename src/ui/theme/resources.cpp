#include <QtGlobal>

#include "ui/theme/resources_p.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerDavadResources() {
  Q_INIT_RESOURCE(davad);
}

namespace davad::theme {

void initResources() {
  static const bool done = (registerDavadResources(), true);
  Q_UNUSED(done);
}

}  // namespace davad::theme
