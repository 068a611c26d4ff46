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

    // At crash time only the registry values prepared when the proxy was
    // set are written: no announcement, and the store is left to the next
    // start, which puts the same values back.
    const std::vector<std::string> setOnly{"settings-changed", "refresh"};
    QCOMPARE(os::sim::proxyAnnouncements(), setOnly);
    if (armed) {
      QCOMPARE(readInet(), user);
      QVERIFY(!restoreEntry());
    } else {
      QCOMPARE(readInet().server, u"127.0.0.1:1080"_s);
      QVERIFY(restoreEntry());
    }
    QCOMPARE(runHost({u"repair"_s}, hostEnvironment(data.path())), "repaired");
    QCOMPARE(readInet(), user);
    QVERIFY(!restoreEntry());
  }

  // A crash on another thread while the store is in use never waits for it:
  // the process ends without the restore, and the logon entry and the next
  // start put the proxy back.
  void crashWhileTheStoreIsBusyEndsAtOnce() {
    QTemporaryDir sim;
    QTemporaryDir data;
    QVERIFY(sim.isValid() && data.isValid());
    qputenv("DAVAD_SIM_ROOT", sim.path().toUtf8());
    const InetValues user{1, u"corp.example:3128"_s, std::nullopt, std::nullopt};
    writeInet(user);

    QProcess host;
    startHost(host, {u"crash-while-busy"_s, u"1080"_s}, hostEnvironment(data.path()));
    QVERIFY(host.waitForFinished(kHostWaitMs));
    QVERIFY(host.exitStatus() == QProcess::CrashExit || host.exitCode() != 0);
    QCOMPARE(readInet().server, u"127.0.0.1:1080"_s);
    QVERIFY(restoreEntry());
    QCOMPARE(runHost({u"repair"_s}, hostEnvironment(data.path())), "repaired");
    QCOMPARE(readInet(), user);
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
