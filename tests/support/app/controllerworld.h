#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/appcontroller.h"
#include "fakeservice.h"

namespace davad::test {

// Everything one controller test runs in, below one temporary folder: the data
// folder (DAVAD_DATA_DIR, with the platform's "state.ini"), a program folder whose "cores" hold the fake core
// under both cores' names, the stand-in root (DAVAD_SIM_ROOT) and a service pipe
// (DAVAD_SERVICE_PIPE) that nobody serves until startService. The controller
// is built on first use and destroyed before the world.
class ControllerWorld {
 public:
  ControllerWorld();
  ~ControllerWorld();
  ControllerWorld(const ControllerWorld&) = delete;
  ControllerWorld& operator=(const ControllerWorld&) = delete;

  QString dataDir() const;
  QString coresDir() const;
  QString dataPath(const QString& name) const;

  // Bytes of a file in the data folder; empty when it cannot be read.
  QByteArray readData(const QString& name) const;
  void writeData(const QString& name, const QByteArray& bytes) const;

  // The fake cores' behaviour ("fakecore.json" beside them).
  void setCoreControl(const QJsonObject& control) const;

  FakeService& startService();

  AppController& controller();
  bool hasController() const { return m_controller != nullptr; }
  void destroyController();

 private:
  QTemporaryDir m_root;
  std::unique_ptr<FakeService> m_service;
  std::unique_ptr<AppController> m_controller;
};

}  // namespace davad::test
