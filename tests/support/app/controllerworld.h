#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "app/appcontroller.h"
#include "fakeservice.h"
#include "generate204server.h"

namespace davad::test {

// The surroundings of one controller test, inside the folders the test
// registration assigned to it (or, run by hand, temporary ones of the run;
// never the current folder), emptied anew for each world: the data folder,
// a cores folder with the fake core under both cores' names (the controller
// finds it beside its program path, which the world points into the data
// folder), the service pipe nobody serves until startService, the stand-in
// root, and a connectivity check from the first call of checkSite. The
// controller is built on first use and destroyed before the world.
class ControllerWorld {
 public:
  ControllerWorld();
  ~ControllerWorld();
  ControllerWorld(const ControllerWorld&) = delete;
  ControllerWorld& operator=(const ControllerWorld&) = delete;

  QString dataDir() const { return m_dataDir; }
  QString coresDir() const { return m_coresDir; }
  QString servicePipe() const { return m_servicePipe; }
  QString simRoot() const { return m_simRoot; }
  QString dataPath(const QString& name) const;

  // Bytes of a file in the data folder; empty when it cannot be read.
  QByteArray readData(const QString& name) const;
  void writeData(const QString& name, const QByteArray& bytes) const;

  // How the fake cores behave from their next start on.
  void setCoreControl(const QJsonObject& control) const;

  FakeService& startService();
  // The connectivity check the controller's own checks reach from now on;
  // answers 204 unless scripted otherwise.
  Generate204Server& checkSite();

  AppController& controller();
  void destroyController();

 private:
  QString m_dataDir;
  QString m_coresDir;
  QString m_servicePipe;
  QString m_simRoot;
  std::unique_ptr<FakeService> m_service;
  std::unique_ptr<Generate204Server> m_checkSite;
  std::unique_ptr<AppController> m_controller;
};

}  // namespace davad::test
