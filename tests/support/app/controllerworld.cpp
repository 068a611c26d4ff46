#include "controllerworld.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include "app/testhooks_p.h"
#include "fakecores.h"
#include "platform/testhooks_p.h"
#include "runtime/servicebackend.h"
#include "testmain.h"

namespace davad::test {

ControllerWorld::ControllerWorld() {
  prepareEnvironment();
  m_dataDir = assignedPath("DAVAD_DATA_DIR");
  m_coresDir = m_dataDir + QStringLiteral("/cores");
  m_servicePipe = assignedPath("DAVAD_SERVICE_PIPE");
  m_simRoot = assignedPath("DAVAD_SIM_ROOT");
  platform::testhooks::setProgramFilePath(m_dataDir + QStringLiteral("/davad"));
  QVERIFY(installFakeCores(m_coresDir));
}

ControllerWorld::~ControllerWorld() {
  destroyController();
  m_service.reset();
  if (m_checkSite)
    testhooks::setConnectivityCheckUrl({});
  platform::testhooks::setProgramFilePath({});
}

QString ControllerWorld::dataPath(const QString& name) const {
  return QDir(m_dataDir).filePath(name);
}

QByteArray ControllerWorld::readData(const QString& name) const {
  QFile file(dataPath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ControllerWorld::writeData(const QString& name, const QByteArray& bytes) const {
  QFile file(dataPath(name));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

void ControllerWorld::setCoreControl(const QJsonObject& control) const {
  setFakeCoreControl(m_coresDir, control);
}

FakeService& ControllerWorld::startService() {
  if (!m_service)
    m_service = std::make_unique<FakeService>(m_servicePipe);
  // A controller already running tries the pipe again when its backend's
  // retry timer runs out; it runs out now, once the caller has scripted the
  // service, rather than seconds later.
  if (m_controller) {
    if (auto* backend = m_controller->findChild<ServiceBackend*>()) {
      if (auto* retry = backend->findChild<QTimer*>(QStringLiteral("reconnectTimer")))
        QMetaObject::invokeMethod(retry, "timeout", Qt::QueuedConnection);
    }
  }
  return *m_service;
}

Generate204Server& ControllerWorld::checkSite() {
  if (!m_checkSite) {
    m_checkSite = std::make_unique<Generate204Server>();
    testhooks::setConnectivityCheckUrl(QUrl(m_checkSite->checkUrl()));
  }
  return *m_checkSite;
}

AppController& ControllerWorld::controller() {
  if (!m_controller)
    m_controller = std::make_unique<AppController>();
  return *m_controller;
}

void ControllerWorld::destroyController() {
  m_controller.reset();
}

}  // namespace davad::test
