#include "controllerworld.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include "platform/testhooks_p.h"
#include "runtime/corerunner.h"

namespace davad::test {

namespace {

const char* const kVariables[] = {"DAVAD_DATA_DIR", "DAVAD_SIM_ROOT", "DAVAD_SERVICE_PIPE"};

}  // namespace

ControllerWorld::ControllerWorld() {
  QVERIFY(m_root.isValid());
  const QDir root(m_root.path());
  QVERIFY(root.mkpath(QStringLiteral("data")));
  QVERIFY(root.mkpath(QStringLiteral("program/cores")));
  qputenv("DAVAD_DATA_DIR", dataDir().toUtf8());
  qputenv("DAVAD_SIM_ROOT", root.filePath(QStringLiteral("sim")).toUtf8());
  qputenv("DAVAD_SERVICE_PIPE", root.filePath(QStringLiteral("service.sock")).toUtf8());
  platform::testhooks::setProgramFilePath(root.filePath(QStringLiteral("program/davad")));
  for (CoreKind core : {CoreKind::SingBox, CoreKind::Xray})
    QVERIFY(QFile::copy(QStringLiteral(DAVAD_FAKECORE), CoreRunner::corePath(coresDir(), core)));
}

ControllerWorld::~ControllerWorld() {
  destroyController();
  m_service.reset();
  platform::testhooks::setProgramFilePath({});
  for (const char* name : kVariables)
    qunsetenv(name);
}

QString ControllerWorld::dataDir() const {
  return QDir(m_root.path()).filePath(QStringLiteral("data"));
}

QString ControllerWorld::coresDir() const {
  return QDir(m_root.path()).filePath(QStringLiteral("program/cores"));
}

QString ControllerWorld::dataPath(const QString& name) const {
  return QDir(dataDir()).filePath(name);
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
  QFile file(QDir(coresDir()).filePath(QStringLiteral("fakecore.json")));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(control).toJson());
}

FakeService& ControllerWorld::startService() {
  if (!m_service)
    m_service = std::make_unique<FakeService>(qEnvironmentVariable("DAVAD_SERVICE_PIPE"));
  return *m_service;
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
