#include "controllerfixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QFile>
#include <QTimer>
#include <QtTest>

#include "firetimer.h"
#include "freeport.h"

using namespace Qt::StringLiterals;

namespace davad::test {

Profile storeProfile(const QString& id, const QString& name) {
  Profile p;
  p.id = id;
  p.name = name.isEmpty() ? u"Server "_s + id : name;
  p.protocol = proto::shadowsocks;
  p.server = u"example.com"_s;
  p.port = 443;
  p.method = u"aes-128-gcm"_s;
  p.password = u"secret"_s;
  return p;
}

int writeStore(const ControllerWorld& world, const QJsonObject& settings, StoreLogin login) {
  QJsonObject all = settings;
  if (!all.contains(u"mixedPort"_s))
    all.insert(u"mixedPort"_s, freePort());
  const QJsonObject store{
      {u"version"_s, 1},
      {u"settings"_s, all},
      {u"localAuthInit"_s, login != StoreLogin::Unmade},
      {u"localAuthAuto"_s, login == StoreLogin::Generated},
      {u"profiles"_s, QJsonArray{storeProfile(u"a"_s).toJson(), storeProfile(u"b"_s).toJson()}},
      {u"selectedId"_s, u"a"_s},
  };
  world.writeData(u"store.dat"_s, "PLAIN1" + QJsonDocument(store).toJson());
  return all.value(u"mixedPort"_s).toInt();
}

bool logHas(const AppController& controller, const QString& text) {
  for (const QString& line : controller.logLines()) {
    if (line.endsWith(text))
      return true;
  }
  return false;
}

FakeService& serviceUp(ControllerWorld& world) {
  FakeService& service = world.startService();
  service.setReplies(u"hello"_s, {FakeService::helloEvent(true)});
  return service;
}

void installServiceExe(const ControllerWorld& world, int exitCode) {
  const QString exe = world.dataPath(u"davad-vpn-service.exe"_s);
  QVERIFY(QFile::copy(QStringLiteral(DAVAD_FAKE_SERVICE_EXE), exe));
  world.writeData(u"davad-vpn-service.exe.exit"_s, QByteArray::number(exitCode));
}

QStringList serviceExeRuns(const ControllerWorld& world) {
  QStringList runs;
  for (const QByteArray& line : world.readData(u"davad-vpn-service.exe.args"_s).split('\n')) {
    if (!line.isEmpty())
      runs << QString::fromUtf8(line).section(u' ', 1);
  }
  return runs;
}

void expire(const AppController& controller, const QString& name, int intervalMs) {
  if (QTimer* timer = namedTimer(controller, name))
    timer->stop();
  fireTimer(controller, name, intervalMs);
}

}  // namespace davad::test
