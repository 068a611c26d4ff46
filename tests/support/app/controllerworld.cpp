#include "controllerworld.h"

#include <QDir>

namespace davad::test {

ControllerWorld::ControllerWorld()
    : m_dataDir(qEnvironmentVariable("DAVAD_DATA_DIR")),
      m_coresDir(m_dataDir + QStringLiteral("/cores")),
      m_servicePipe(qEnvironmentVariable("DAVAD_SERVICE_PIPE")),
      m_simRoot(qEnvironmentVariable("DAVAD_SIM_ROOT")) {
  QDir().mkpath(m_coresDir);
}

}  // namespace davad::test
