#pragma once

#include <QString>

namespace davad::test {

// The surroundings of one controller test, inside the folders the test
// registration assigned to it: the data folder, a cores folder, the service
// pipe nobody serves until the test starts a fake service, and the stand-in
// root. The controller tests build their controller on these.
class ControllerWorld {
 public:
  ControllerWorld();

  QString dataDir() const { return m_dataDir; }
  QString coresDir() const { return m_coresDir; }
  QString servicePipe() const { return m_servicePipe; }
  QString simRoot() const { return m_simRoot; }

 private:
  QString m_dataDir;
  QString m_coresDir;
  QString m_servicePipe;
  QString m_simRoot;
};

}  // namespace davad::test
