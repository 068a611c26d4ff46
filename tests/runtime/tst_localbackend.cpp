#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include "fakecores.h"
#include "freeport.h"
#include "processalive.h"
#include "runtime/localbackend.h"
#include "sanitize/sanitize.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::freePort;
using davad::test::kWaitMs;

namespace {

const QString kSocksRefusal = u"Недопустимый тип входа sing-box: socks"_s;

// A sing-box configuration the sanitiser accepts but trims: "junk" and the
// inbound's "script" are not on its lists.
QJsonObject untidyConfig(int port) {
  return {{u"junk"_s, u"dropped"_s},
          {u"inbounds"_s, QJsonArray{QJsonObject{{u"type"_s, u"mixed"_s},
                                                 {u"listen"_s, u"127.0.0.1"_s},
                                                 {u"listen_port"_s, port},
                                                 {u"script"_s, u"calc.exe"_s}}}}};
}

QJsonObject refusedConfig() {
  return {{u"inbounds"_s, QJsonArray{QJsonObject{{u"type"_s, u"socks"_s}}}}};
}

}  // namespace

class LocalBackendTest : public QObject {
  Q_OBJECT
  const QString m_cores = test::dataPath(u"cores"_s);
  const QString m_work = test::dataPath(u"run"_s);

  QJsonObject record(const QString& role) const { return test::fakeCoreRecord(m_cores, role, u"sing-box"_s); }

  QStringList workFiles() const { return QDir(m_work).entryList({u"*.json"_s}, QDir::Files); }

 private Q_SLOTS:
  void init() {
    test::prepareEnvironment();
    QVERIFY(test::installFakeCores(m_cores, {u"sing-box"_s}));
  }

  void runsTheSanitisedCopies() {
    const QList<ProcSpec> processes{{CoreKind::SingBox, u"front"_s, untidyConfig(freePort()), 0},
                                    {CoreKind::SingBox, u"main"_s, untidyConfig(freePort()), 0}};
    LocalBackend backend(m_cores, m_work);
    QSignalSpy started(&backend, &Backend::started);
    QSignalSpy failed(&backend, &Backend::failed);
    QSignalSpy stopped(&backend, &Backend::stopped);
    QSignalSpy log(&backend, &Backend::logLine);
    backend.start(processes, QJsonObject{{u"profileId"_s, u"p1"_s}});
    QVERIFY(started.wait(kWaitMs));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(log.first(), QVariantList({u"app"_s, u"Запуск sing-box (front)"_s}));

    for (const ProcSpec& process : processes) {
      // Without a ready port a core counts as ready before it may have written its record.
      QTRY_VERIFY_WITH_TIMEOUT(record(process.role).contains(u"config"_s), kWaitMs);
      QJsonObject expected = process.config;
      QVERIFY(sanitizeConfig(CoreKind::SingBox, expected, m_cores, nullptr, nullptr));
      QVERIFY(expected != process.config);
      QCOMPARE(record(process.role).value(u"config"_s).toString().toUtf8(),
               QJsonDocument(expected).toJson(QJsonDocument::Compact));
    }

    backend.stop();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(workFiles().isEmpty());
    backend.stop();
    QCOMPARE(stopped.count(), 2);
  }

  void stopWhileIdleGivesOneStopped() {
    LocalBackend backend(m_cores, m_work);
    QSignalSpy stopped(&backend, &Backend::stopped);
    backend.stop();
    QCOMPARE(stopped.count(), 1);
  }

  void refusalOfALaterConfigurationStartsNothing() {
    LocalBackend backend(m_cores, m_work);
    QSignalSpy failed(&backend, &Backend::failed);
    QSignalSpy log(&backend, &Backend::logLine);
    backend.start({{CoreKind::SingBox, u"front"_s, untidyConfig(freePort()), 0},
                   {CoreKind::SingBox, u"main"_s, refusedConfig(), 0}},
                  {});
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), kSocksRefusal);
    QCOMPARE(log.count(), 0);
    QVERIFY(workFiles().isEmpty());
    QVERIFY(record(u"front"_s).isEmpty());
  }

  void refusalStopsTheRunningChainFirst() {
    LocalBackend backend(m_cores, m_work);
    QSignalSpy started(&backend, &Backend::started);
    QSignalSpy failed(&backend, &Backend::failed);
    QSignalSpy stopped(&backend, &Backend::stopped);
    backend.start({{CoreKind::SingBox, u"main"_s, untidyConfig(freePort()), 0}}, {});
    QVERIFY(started.wait(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(record(u"main"_s).contains(u"pid"_s), kWaitMs);
    const qint64 pid = record(u"main"_s).value(u"pid"_s).toInteger();
    QVERIFY(test::isProcessAlive(pid));

    // When "failed" arrives nothing of the old chain may hold its port any more.
    bool aliveAtFailure = true;
    connect(&backend, &Backend::failed, this, [&] { aliveAtFailure = test::isProcessAlive(pid); });
    backend.start({{CoreKind::SingBox, u"main"_s, refusedConfig(), 0}}, {});
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), kSocksRefusal);
    QVERIFY(!aliveAtFailure);
    QCOMPARE(stopped.count(), 0);
    QVERIFY(workFiles().isEmpty());

    backend.stop();
    QCOMPARE(stopped.count(), 1);
  }

  void emptyListFailsInTheRunner() {
    LocalBackend backend(m_cores, m_work);
    QSignalSpy failed(&backend, &Backend::failed);
    backend.start({}, {});
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), u"Нечего запускать"_s);
  }
};

DAVAD_TEST_MAIN(LocalBackendTest)
#include "tst_localbackend.moc"
