#include "controllerfixture.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

#include "app/testhooks_p.h"
#include "firetimer.h"
#include "freeport.h"
#include "teststore.h"
#include "waits.h"

using namespace Qt::StringLiterals;

namespace davad::test {

QString statusName(ConnStatus status) {
  switch (status) {
    case ConnStatus::Disconnected:
      return u"Disconnected"_s;
    case ConnStatus::Connecting:
      return u"Connecting"_s;
    case ConnStatus::Connected:
      return u"Connected"_s;
    case ConnStatus::Disconnecting:
      return u"Disconnecting"_s;
    case ConnStatus::Error:
      return u"Error"_s;
  }
  return {};
}

ConnectWait waitConnected(AppController& controller) {
  bool left = controller.status() != ConnStatus::Disconnected;
  const QMetaObject::Connection watch = QObject::connect(&controller, &AppController::connectionChanged, [&] {
    if (controller.status() != ConnStatus::Disconnected)
      left = true;
  });
  const auto failed = [&] {
    const ConnStatus status = controller.status();
    return status == ConnStatus::Error || (left && status == ConnStatus::Disconnected);
  };
  const bool ended =
      QTest::qWaitFor([&] { return controller.status() == ConnStatus::Connected || failed(); }, kWaitMs);
  QObject::disconnect(watch);
  const QString status = statusName(controller.status());
  const QString text = controller.statusText();
  if (!ended)
    return {false, u"Not connected within %1 ms: %2 \"%3\""_s.arg(kWaitMs).arg(status, text)};
  if (failed())
    return {false, u"The connect failed: %1 \"%2\""_s.arg(status, text)};
  return {true, {}};
}

int writeTwoServerStore(const ControllerWorld& world, const QJsonObject& settings, StoreLogin login) {
  QJsonObject all = settings;
  if (!all.contains(u"mixedPort"_s))
    all.insert(u"mixedPort"_s, freePort());
  StoreDocument store;
  store.settings = AppSettings::fromJson(all);
  store.localAuthInit = login != StoreLogin::Unmade;
  store.localAuthAuto = login == StoreLogin::Generated;
  store.profiles = {server(u"a"_s), server(u"b"_s)};
  store.selectedId = u"a"_s;
  writeStore(world, store);
  return all.value(u"mixedPort"_s).toInt();
}

bool versionQueryEnded(const AppController& controller) {
  return QTest::qWaitFor([&] { return !testhooks::ControllerSteps::versionQueryRunning(controller); },
                         kWaitMs);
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
