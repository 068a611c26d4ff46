#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "damagedentry.h"
#include "fakecores.h"
#include "freeport.h"
#include "platform/os/process.h"
#include "processalive.h"
#include "runtime/corerunner.h"
#include "runtime/testhooks_p.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::freePort;
using davad::test::kWaitMs;

namespace {

QJsonObject singboxConfig(int port) {
  return {{u"log"_s, QJsonObject{{u"level"_s, u"error"_s}}},
          {u"inbounds"_s,
           QJsonArray{QJsonObject{
               {u"type"_s, u"mixed"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"listen_port"_s, port}}}}};
}

QJsonObject xrayConfig(int port) {
  return {{u"inbounds"_s, QJsonArray{QJsonObject{{u"protocol"_s, u"socks"_s}, {u"port"_s, port}}}}};
}

QString exeName(const QString& core) {
  return core + QString::fromLatin1(os::executableSuffix());
}

}  // namespace

class CoreRunnerTest : public QObject {
  Q_OBJECT
  const QString m_cores = test::dataPath(u"cores"_s);
  const QString m_work = test::dataPath(u"run"_s);

  CoreRunner::Options options(int timeoutMs = kWaitMs) const { return {m_cores, m_work, timeoutMs, false}; }

  void setControl(const QJsonObject& control) { test::setFakeCoreControl(m_cores, control); }

  QJsonObject record(const QString& role, const QString& core) const {
    return test::fakeCoreRecord(m_cores, role, core);
  }

  bool hasRecord(const QString& role, const QString& core) const {
    return test::hasFakeCoreRecord(m_cores, role, core);
  }

 private Q_SLOTS:
  void init() {
    test::prepareEnvironment();
    QVERIFY(test::installFakeCores(m_cores));
  }

  void cleanup() { corehash::testhooks::setPinnedTable(nullptr); }

  void chainStartsInOrderAndStopsClean() {
    // The front core listens late; the main core must not be launched before that.
    setControl({{u"sing-box"_s, QJsonObject{{u"front"_s, QJsonObject{{u"listen"_s, u"late"_s},
                                                                     {u"listenDelayMs"_s, 300}}}}}});
    const int frontPort = freePort();
    int mainPort = freePort();
    while (mainPort == frontPort)
      mainPort = freePort();
    const QJsonObject frontConfig = singboxConfig(frontPort);
    const QJsonObject mainConfig = xrayConfig(mainPort);

    CoreRunner runner(options());
    QSignalSpy started(&runner, &CoreRunner::started);
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy stopped(&runner, &CoreRunner::stopped);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"front"_s, frontConfig, frontPort},
                  {CoreKind::Xray, u"main"_s, mainConfig, mainPort}});
    QCOMPARE(runner.state(), CoreRunner::Starting);
    QVERIFY(started.wait(kWaitMs));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(runner.state(), CoreRunner::Running);

    // The front core notes its listener just after the runner may have seen it.
    QTRY_VERIFY_WITH_TIMEOUT(record(u"front"_s, u"sing-box"_s).contains(u"listenedAt"_s), kWaitMs);
    const QJsonObject front = record(u"front"_s, u"sing-box"_s);
    const QJsonObject main = record(u"main"_s, u"xray"_s);
    QVERIFY(main.value(u"startedAt"_s).toInteger() >= front.value(u"listenedAt"_s).toInteger());

    const QString frontFile = m_work + u"/front-sing-box.json"_s;
    const QString mainFile = m_work + u"/main-xray.json"_s;
    QCOMPARE(front.value(u"argv"_s).toVariant().toStringList(),
             QStringList({u"run"_s, u"--disable-color"_s, u"-c"_s, QDir::toNativeSeparators(frontFile)}));
    QCOMPARE(main.value(u"argv"_s).toVariant().toStringList(),
             QStringList({u"run"_s, u"-c"_s, QDir::toNativeSeparators(mainFile)}));
    QCOMPARE(main.value(u"cwd"_s).toString(), m_work);
    QCOMPARE(main.value(u"asset"_s).toString(), QDir::toNativeSeparators(m_cores));
    for (const auto& [rec, config] : {std::pair{front, frontConfig}, std::pair{main, mainConfig}}) {
      QCOMPARE(rec.value(u"config"_s).toString().toUtf8(),
               QJsonDocument(config).toJson(QJsonDocument::Compact));
      QCOMPARE(rec.value(u"mode"_s).toInt(), 0600);
    }
    QCOMPARE(test::ownerOnlyFileFault(mainFile), QString());

    QCOMPARE(log.at(0), QVariantList({u"app"_s, u"Запуск sing-box (front)"_s}));
    QCOMPARE(log.last(), QVariantList({u"app"_s, u"Запуск xray (main)"_s}));

    runner.stop();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(runner.state(), CoreRunner::Idle);
    QVERIFY(!QFile::exists(frontFile));
    QVERIFY(!QFile::exists(mainFile));
    QVERIFY(!test::isProcessAlive(front.value(u"pid"_s).toInteger()));
    QVERIFY(!test::isProcessAlive(main.value(u"pid"_s).toInteger()));
    runner.stop();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(failed.count(), 0);
  }

  void foreignListenerDoesNotCount() {
    setControl({{u"sing-box"_s, QJsonObject{{u"main"_s, QJsonObject{{u"listen"_s, u"never"_s}}}}}});
    QTcpServer foreign;
    QVERIFY(foreign.listen(QHostAddress::LocalHost));
    const int port = foreign.serverPort();

    CoreRunner runner(options(300));
    QSignalSpy started(&runner, &CoreRunner::started);
    QSignalSpy failed(&runner, &CoreRunner::failed);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    QVERIFY(failed.wait(kWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), u"Ядро sing-box не запустилось за отведённое время"_s);
    QCOMPARE(started.count(), 0);
    QVERIFY(!QFile::exists(m_work + u"/main-sing-box.json"_s));
  }

  // A core whose port another program took ends at once with the real
  // core's line, which the runner reads as a taken port, not as a time-out.
  void takenPortEndsTheStartAtOnce_data() {
    QTest::addColumn<QString>("core");
    QTest::addRow("sing-box") << u"sing-box"_s;
    QTest::addRow("xray") << u"xray"_s;
  }
  void takenPortEndsTheStartAtOnce() {
    QFETCH(QString, core);
    QTcpServer foreign;
    QVERIFY(foreign.listen(QHostAddress::LocalHost));
    const int port = foreign.serverPort();
    const CoreKind kind = coreFromId(core);
    CoreRunner runner(options());
    QSignalSpy failed(&runner, &CoreRunner::failed);
    runner.start({{kind, u"main"_s, kind == CoreKind::Xray ? xrayConfig(port) : singboxConfig(port), port}});
    QVERIFY(failed.wait(kWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(),
             u"Локальный порт уже занят другой программой — измените порт в настройках"_s);
  }

  void withoutReadyPortRunningCoreCountsAfterGrace() {
    setControl({{u"sing-box"_s, QJsonObject{{u"main"_s, QJsonObject{{u"listen"_s, u"never"_s}}}}}});
    CoreRunner runner(options());
    QSignalSpy started(&runner, &CoreRunner::started);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(freePort()), 0}});
    QVERIFY(started.wait(kWaitMs));
  }

  void outputBecomesCleanLogLines() {
    setControl(
        {{u"sing-box"_s,
          QJsonObject{{u"main"_s,
                       QJsonObject{{u"lines"_s, QJsonArray{u"\x1b[36mINFO\x1b[0m[0000] started  "_s,
                                                           u"\x1b[0m \x1b[1;31m  \x1b[K"_s, u"plain line"_s}},
                                   {u"partial"_s, u"no line feed yet"_s}}}}}});
    const int port = freePort();
    CoreRunner runner(options());
    QSignalSpy started(&runner, &CoreRunner::started);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    QVERIFY(started.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), 3, kWaitMs);
    QCOMPARE(log.at(1), QVariantList({u"sing-box"_s, u"INFO[0000] started"_s}));
    QCOMPARE(log.at(2), QVariantList({u"sing-box"_s, u"plain line"_s}));
  }

  void endlessLineKeepsOnlyNewestBytes() {
    const QString line = u"a"_s.repeated(100 * 1024 - 1) + u"z"_s;
    setControl({{u"sing-box"_s, QJsonObject{{u"main"_s, QJsonObject{{u"lines"_s, QJsonArray{line}}}}}}});
    const int port = freePort();
    CoreRunner runner(options());
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), 2, kWaitMs);
    const QString logged = log.at(1).at(1).toString();
    // The line feed may arrive with the rest of the line or after it.
    QVERIFY(logged.size() == 65535 || logged.size() == 65536);
    QVERIFY(logged.endsWith(u"az"_s));
  }

  void stopWhileStartingEndsQuietly() {
    setControl({{u"sing-box"_s, QJsonObject{{u"main"_s, QJsonObject{{u"listen"_s, u"never"_s}}}}}});
    const int port = freePort();
    CoreRunner runner(options());
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy stopped(&runner, &CoreRunner::stopped);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    QTRY_VERIFY_WITH_TIMEOUT(hasRecord(u"main"_s, u"sing-box"_s), kWaitMs);
    QCOMPARE(runner.state(), CoreRunner::Starting);
    const qint64 pid = record(u"main"_s, u"sing-box"_s).value(u"pid"_s).toInteger();
    QVERIFY(pid > 0);
    runner.stop();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!test::isProcessAlive(pid));
    QVERIFY(!QFile::exists(m_work + u"/main-sing-box.json"_s));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
  }

  // A runner that does not wait for killed cores returns from the stop with
  // the core's end not yet taken; the process object goes once it is, and a
  // runner destroyed before that reaps the core itself.
  void stopWithoutWaitReapsLater() {
    CoreRunner::Options quick = options();
    quick.waitForKilled = false;
    auto runner = std::make_unique<CoreRunner>(quick);
    QSignalSpy started(runner.get(), &CoreRunner::started);
    const auto startOne = [&] {
      const int port = freePort();
      runner->start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
      return started.wait(kWaitMs) ? runner->findChild<QProcess*>() : nullptr;
    };
    QPointer<QProcess> process = startOne();
    QVERIFY(process);
    const qint64 pid = process->processId();
    runner->stop();
    QCOMPARE(process->state(), QProcess::Running);
    QVERIFY(!QFile::exists(m_work + u"/main-sing-box.json"_s));
    QTRY_VERIFY_WITH_TIMEOUT(process.isNull(), kWaitMs);
    QVERIFY(!QFileInfo::exists(u"/proc/%1"_s.arg(pid)));

    process = startOne();
    QVERIFY(process);
    const qint64 second = process->processId();
    runner->stop();
    runner.reset();
    QVERIFY(!QFileInfo::exists(u"/proc/%1"_s.arg(second)));
  }

  void killedClientTakesItsCores() {
    const int port = freePort();
    QProcess host;
    host.start(QStringLiteral(DAVAD_RUNNERHOST), {m_cores, m_work, QString::number(port)});
    QVERIFY(host.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += host.readAllStandardOutput()).contains("started"), 10000);
    const qint64 core = record(u"main"_s, u"sing-box"_s).value(u"pid"_s).toInteger();
    QVERIFY(test::isProcessAlive(core));
    host.kill();
    QVERIFY(host.waitForFinished(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(core), kWaitMs);
  }

  // Each is logged as well: the home page's error must be found in the log too.
  void earlyFailures() {
    CoreRunner runner(options());
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    const auto logged = [&log] { return log.takeFirst().at(1).toString(); };

    runner.start({});
    QCOMPARE(failed.takeFirst().at(0).toString(), u"Нечего запускать"_s);
    QCOMPARE(logged(), u"Нечего запускать"_s);

    QVERIFY(QFile::remove(m_cores + u"/"_s + exeName(u"xray"_s)));
    runner.start({{CoreKind::SingBox, u"front"_s, {}, 0}, {CoreKind::Xray, u"main"_s, {}, 0}});
    QCOMPARE(failed.takeFirst().at(0).toString(), u"Не найдено ядро xray — переустановите приложение"_s);
    QCOMPARE(logged(), u"Не найдено ядро xray — переустановите приложение"_s);

    const QString blocker = test::dataPath(u"blocker"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CoreRunner blocked({m_cores, blocker + u"/run"_s});
    QSignalSpy blockedFailed(&blocked, &CoreRunner::failed);
    QSignalSpy blockedLog(&blocked, &CoreRunner::logLine);
    blocked.start({{CoreKind::SingBox, u"main"_s, {}, 0}});
    QCOMPARE(blockedFailed.takeFirst().at(0).toString(), u"Не удалось создать рабочий каталог"_s);
    QCOMPARE(blockedLog.count(), 1);

    QCOMPARE(log.count(), 0);
    QCOMPARE(runner.state(), CoreRunner::Idle);
  }

  void pinnedHashMismatchRefusesStart() {
    const QByteArray name = exeName(u"sing-box"_s).toLatin1();
    const corehash::FileHash table[] = {{name.constData(), "00"}, {nullptr, nullptr}};
    corehash::testhooks::setPinnedTable(table);
    CoreRunner::Options opts = options();
    opts.verifyCores = true;
    CoreRunner runner(opts);
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"main"_s, {}, 0}});
    const QString text = u"Файл %1 не совпадает с файлом из дистрибутива — переустановите приложение"_s.arg(
        exeName(u"sing-box"_s));
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0), QVariantList({u"app"_s, text}));
    QCOMPARE(failed.takeFirst().at(0).toString(), text);
    QVERIFY(!hasRecord(u"main"_s, u"sing-box"_s));
  }

  void coreThatCannotBeLaunched() {
    QFile core(m_cores + u"/"_s + exeName(u"xray"_s));
    QVERIFY(core.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    CoreRunner runner(options());
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::Xray, u"main"_s, xrayConfig(freePort()), 1}});
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), u"Не удалось запустить ядро xray"_s);
    QCOMPARE(log.last(), QVariantList({u"app"_s, u"Не удалось запустить ядро xray"_s}));
    QVERIFY(!QFile::exists(m_work + u"/main-xray.json"_s));
  }

  void exitIsDescribed_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("listens");
    QTest::addColumn<QString>("error");
    const QString long400 = u"x"_s.repeated(400);
    QTest::addRow("port in use")
        << QStringList{u"FATAL listen: Address Already In Use"_s} << false
        << u"Локальный порт уже занят другой программой — измените порт в настройках"_s;
    QTest::addRow("windows port in use")
        << QStringList{u"only one usage of each socket address"_s} << false
        << u"Локальный порт уже занят другой программой — измените порт в настройках"_s;
    QTest::addRow("rights")
        << QStringList{u"open tun: Access is DENIED"_s} << false
        << u"Недостаточно прав для режима TUN — установите службу Davad VPN в настройках"_s;
    QTest::addRow("tun interface") << QStringList{u"start inbound/tun: configure tun interface: x"_s} << false
                                   << kTunInterfaceError;
    QTest::addRow("older error line wins")
        << QStringList{u"ERROR bad outbound"_s, u"shutting down"_s} << false
        << u"Ядро sing-box завершилось (код 3): ERROR bad outbound"_s;
    QTest::addRow("newest line without keyword")
        << QStringList{u"one"_s, u"two"_s} << false << u"Ядро sing-box завершилось (код 3): two"_s;
    QTest::addRow("no output") << QStringList{} << false << u"Ядро sing-box завершилось (код 3)"_s;
    QTest::addRow("long line cut") << QStringList{long400} << false
                                   << u"Ядро sing-box завершилось (код 3): "_s + long400.left(300);
    QTest::addRow("ends while running")
        << QStringList{u"panic: failed"_s} << true << u"Ядро sing-box завершилось (код 3): panic: failed"_s;
  }
  void exitIsDescribed() {
    QFETCH(QStringList, lines);
    QFETCH(bool, listens);
    QFETCH(QString, error);
    setControl(
        {{u"sing-box"_s, QJsonObject{{u"main"_s, QJsonObject{{u"lines"_s, QJsonArray::fromStringList(lines)},
                                                             {u"listen"_s, listens ? u"now"_s : u"never"_s},
                                                             {u"exitCode"_s, 3},
                                                             {u"exitOnConnect"_s, listens}}}}}});
    const int port = freePort();
    CoreRunner runner(options());
    QSignalSpy started(&runner, &CoreRunner::started);
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    if (listens) {
      QVERIFY(started.wait(kWaitMs));
      QTcpSocket knock;
      knock.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    QVERIFY(failed.wait(kWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), error);
    QCOMPARE(log.last(), QVariantList({u"app"_s, error}));
    QCOMPARE(started.count(), listens ? 1 : 0);
    QCOMPARE(runner.state(), CoreRunner::Idle);
    QVERIFY(!QFile::exists(m_work + u"/main-sing-box.json"_s));
  }

  // A work folder that is no real folder, itself or above a probe's, fails
  // the start with a message naming it; nothing is written where a link leads.
  void workFolderThatIsNoFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("work");
    for (const QString& kind : {u"file"_s, u"pipe"_s, u"link to a folder"_s, u"dangling link"_s}) {
      QTest::addRow("%s as the work folder", qPrintable(kind)) << kind << u"run"_s;
      QTest::addRow("%s above a probe's", qPrintable(kind)) << kind << u"run/probe-0"_s;
    }
  }
  void workFolderThatIsNoFolder() {
    QFETCH(QString, kind);
    QFETCH(QString, work);
    const QString elsewhere = test::dataPath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(test::placeEntry(u"{}"_s, elsewhere + u"/main-sing-box.json"_s));
    if (kind == u"link to a folder"_s)
      QVERIFY(QFile::link(elsewhere, m_work));
    else if (kind == u"dangling link"_s)
      QVERIFY(QFile::link(test::dataPath(u"gone"_s), m_work));
    else
      QVERIFY(test::placeEntry(kind, m_work));

    CoreRunner runner({m_cores, test::dataPath(work), kWaitMs, false, test::dataPath(QString())});
    QSignalSpy failed(&runner, &CoreRunner::failed);
    QSignalSpy log(&runner, &CoreRunner::logLine);
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(freePort()), 0}});
    const QString text =
        u"Не удалось создать рабочий каталог: на месте папки %1 лежит файл или ссылка — удалите "
        u"или переименуйте его"_s.arg(QDir::toNativeSeparators(m_work));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), text);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(1).toString(), text);
    QVERIFY(!hasRecord(u"main"_s, u"sing-box"_s));
    // The leftover clean-up of the runner went nowhere either.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"main-sing-box.json"_s});
    QVERIFY(!QFileInfo::exists(test::dataPath(u"gone"_s)));
  }

  // A link at a configuration's name may lead to another of the client's
  // files: the configuration replaces the link, owner-only, and the file the
  // link named keeps its bytes.
  void configurationNameThatIsALink() {
    const QString store = test::dataPath(u"store.dat"_s);
    QVERIFY(test::placeEntry(u"servers"_s, store));
    QVERIFY(QDir().mkpath(m_work));
    const QString config = m_work + u"/main-sing-box.json"_s;
    CoreRunner runner(options());
    QVERIFY(QFile::link(store, config));
    QSignalSpy started(&runner, &CoreRunner::started);
    const int port = freePort();
    runner.start({{CoreKind::SingBox, u"main"_s, singboxConfig(port), port}});
    QVERIFY(started.wait(kWaitMs));
    QCOMPARE(record(u"main"_s, u"sing-box"_s).value(u"mode"_s).toInt(), 0600);
    QCOMPARE(test::ownerOnlyFileFault(config), QString());
    QFile stored(store);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), "servers"_ba);
    runner.stop();
    QVERIFY(!QFileInfo::exists(config) && !QFileInfo(config).isSymLink());
    QVERIFY(QFileInfo::exists(store));
  }

  void leftoverConfigurationsAreRemoved() {
    QVERIFY(QDir().mkpath(m_work + u"/probe-0"_s));
    for (const QString& name : {u"main-xray.json"_s, u"notes.txt"_s, u"probe-0/main-sing-box.json"_s}) {
      QFile file(m_work + u"/"_s + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CoreRunner runner(options());
    QVERIFY(!QFile::exists(m_work + u"/main-xray.json"_s));
    QVERIFY(QFile::exists(m_work + u"/notes.txt"_s));
    QVERIFY(QFile::exists(m_work + u"/probe-0/main-sing-box.json"_s));
  }

  void coreVersion_data() {
    QTest::addColumn<QString>("core");
    QTest::addColumn<QJsonValue>("output");
    QTest::addColumn<QString>("version");
    QTest::addRow("sing-box") << u"sing-box"_s << QJsonValue(QJsonValue::Undefined) << u"1.11.4"_s;
    QTest::addRow("xray") << u"xray"_s << QJsonValue(QJsonValue::Undefined) << u"25.1.30"_s;
    QTest::addRow("suffix kept") << u"sing-box"_s << QJsonValue(u"sing-box version 1.12.0-beta.3_x\n"_s)
                                 << u"1.12.0-beta.3_x"_s;
    QTest::addRow("two numbers only") << u"sing-box"_s << QJsonValue(u"version 1.2\n"_s) << QString();
  }
  void coreVersion() {
    QFETCH(QString, core);
    QFETCH(QJsonValue, output);
    QFETCH(QString, version);
    if (!output.isUndefined())
      setControl({{core, QJsonObject{{u"version"_s, output}}}});
    QCOMPARE(CoreRunner::coreVersion(m_cores, coreFromId(core), false), version);
  }

  void coreVersionOfMissingCore() {
    QVERIFY(QFile::remove(m_cores + u"/"_s + exeName(u"xray"_s)));
    QCOMPARE(CoreRunner::coreVersion(m_cores, CoreKind::Xray, false), QString());
  }

  void tunInterfaceErrorIsRecognised() {
    QVERIFY(isTunInterfaceError(kTunInterfaceError));
    QVERIFY(isTunInterfaceError(u"ошибка: сетевой интерфейс VPN пропал"_s));
    QVERIFY(
        !isTunInterfaceError(u"Локальный порт уже занят другой программой — измените порт в настройках"_s));
    QVERIFY(!isTunInterfaceError(
        u"Недостаточно прав для режима TUN — установите службу Davad VPN в настройках"_s));
    QVERIFY(!isTunInterfaceError(u"Ядро xray завершилось (код 1)"_s));
  }
};

DAVAD_TEST_MAIN(CoreRunnerTest)
#include "tst_corerunner.moc"
