#include <QTemporaryDir>

#include "platform/os/simcontrol.h"
#include "proxystate.h"
#include "testmain.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

class Crash : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The client crashes while it holds the system proxy: an armed flag puts the
  // user's settings back once, a disarmed one leaves everything to the next start.
  void crashRestoresTheProxyOnlyWhenArmed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("armed");
    QTest::newRow("fault, armed") << u"segv"_s << true;
    QTest::newRow("fault, disarmed") << u"segv"_s << false;
    QTest::newRow("terminate, armed") << u"terminate"_s << true;
    QTest::newRow("terminate, disarmed") << u"terminate"_s << false;
  }

  void crashRestoresTheProxyOnlyWhenArmed() {
    QFETCH(QString, kind);
    QFETCH(bool, armed);
    QTemporaryDir sim;
    QTemporaryDir data;
    QVERIFY(sim.isValid() && data.isValid());
    qputenv("DAVAD_SIM_ROOT", sim.path().toUtf8());
    const InetValues user{0, u"corp.example:3128"_s, std::nullopt, u"http://wpad.corp.example/wpad.dat"_s};
    writeInet(user);

    QProcess host;
    startHost(host, {u"crash"_s, kind, armed ? u"armed"_s : u"disarmed"_s, u"1080"_s},
              hostEnvironment(data.path()));
    QVERIFY(host.waitForFinished(kHostWaitMs));
    QVERIFY(host.exitStatus() == QProcess::CrashExit || host.exitCode() != 0);

    const std::vector<std::string> setOnly{"settings-changed", "refresh"};
    const std::vector<std::string> setAndRestore{"settings-changed", "refresh", "settings-changed",
                                                 "refresh"};
    if (armed) {
      QCOMPARE(readInet(), user);
      QVERIFY(!restoreEntry());
      QCOMPARE(os::sim::proxyAnnouncements(), setAndRestore);
      QCOMPARE(runHost({u"stale"_s}, hostEnvironment(data.path())), "clean");
    } else {
      QCOMPARE(readInet().server, u"127.0.0.1:1080"_s);
      QVERIFY(restoreEntry());
      QCOMPARE(os::sim::proxyAnnouncements(), setOnly);
      QCOMPARE(runHost({u"stale"_s}, hostEnvironment(data.path())), "stale");
    }
  }

  // A crash on another thread waits until the store is no longer in use, and
  // then restores what it holds.
  void crashWaitsForTheStore() {
    QTemporaryDir sim;
    QTemporaryDir data;
    QVERIFY(sim.isValid() && data.isValid());
    qputenv("DAVAD_SIM_ROOT", sim.path().toUtf8());
    writeInet({1, u"corp.example:3128"_s, std::nullopt, std::nullopt});

    QProcess host;
    startHost(host, {u"crash-while-busy"_s, u"1080"_s, u"changed.example:8080"_s},
              hostEnvironment(data.path()));
    QVERIFY(host.waitForFinished(kHostWaitMs));
    QVERIFY(host.exitStatus() == QProcess::CrashExit || host.exitCode() != 0);
    QCOMPARE(readInet().server, u"changed.example:8080"_s);
    QVERIFY(!restoreEntry());
  }

  // Asked to end, the client quits through its event loop, so its shut-down
  // puts the proxy back.
  void terminationSignalQuitsCleanly() {
    QTemporaryDir sim;
    QTemporaryDir data;
    QVERIFY(sim.isValid() && data.isValid());
    qputenv("DAVAD_SIM_ROOT", sim.path().toUtf8());
    const InetValues user{1, u"corp.example:3128"_s, u"<local>"_s, std::nullopt};
    writeInet(user);

    QProcess host;
    startHost(host, {u"serve"_s, u"1080"_s}, hostEnvironment(data.path()));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += host.readAllStandardOutput()).contains("ready"), kHostWaitMs);
    QCOMPARE(readInet().server, u"127.0.0.1:1080"_s);
    host.terminate();
    QVERIFY(host.waitForFinished(kHostWaitMs));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(readInet(), user);
    QVERIFY(!restoreEntry());
  }
};

DAVAD_TEST_MAIN(Crash)
#include "tst_crash.moc"
