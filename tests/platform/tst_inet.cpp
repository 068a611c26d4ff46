#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "damagedentry.h"
#include "platform/os/simcontrol.h"
#include "platform/statestore_p.h"
#include "platform/systemproxy.h"
#include "platform/testhooks_p.h"
#include "proxystate.h"
#include "testmain.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(davad::test::InetValues)

namespace {

const QString kBypassList =
    u"localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;"
    u"172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*;<local>"_s;

InetValues ours(int port) {
  return {1, u"127.0.0.1:%1"_s.arg(port), kBypassList, std::nullopt};
}

const InetValues kCorporate{1, u"corp.example:3128"_s, u"*.corp.example;<local>"_s, std::nullopt};

std::vector<std::string> announcements(int changes) {
  std::vector<std::string> lines;
  for (int i = 0; i < changes; ++i)
    lines.insert(lines.end(), {"settings-changed", "refresh"});
  return lines;
}

}  // namespace

class Inet : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_sim;
  std::unique_ptr<QTemporaryDir> m_work;
  QByteArray m_dataDirBefore;

  QString simPath(const QString& relative) const { return m_sim->filePath(relative); }

 private Q_SLOTS:
  void init() {
    m_sim = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sim->isValid() && m_work->isValid());
    qputenv("DAVAD_SIM_ROOT", m_sim->path().toUtf8());
    m_dataDirBefore = qgetenv("DAVAD_DATA_DIR");
  }

  void cleanup() {
    qunsetenv("DAVAD_NO_SYSTEM_PROXY");
    qputenv("DAVAD_DATA_DIR", m_dataDirBefore);
    platform::testhooks::setProgramFilePath({});
    platform::appSettings().remove(u"proxy"_s);
    platform::appSettings().sync();
  }

  void setAndClearRestoreTheUsersValues_data() {
    QTest::addColumn<InetValues>("before");
    QTest::addColumn<InetValues>("after");
    QTest::newRow("manual proxy") << kCorporate << kCorporate;
    const InetValues empty{0, u""_s, u""_s, u""_s};
    QTest::newRow("empty values stay empty") << empty << empty;
    const InetValues pac{0, std::nullopt, std::nullopt, u"http://wpad.corp.example/wpad.dat"_s};
    QTest::newRow("script only") << pac << pac;
    QTest::newRow("nothing at all") << InetValues{}
                                    << InetValues{0, std::nullopt, std::nullopt, std::nullopt};
    InetValues enabledTwice = kCorporate;
    enabledTwice.enable = 2;
    QTest::newRow("enable 2 comes back as 1") << enabledTwice << kCorporate;
  }

  void setAndClearRestoreTheUsersValues() {
    QFETCH(InetValues, before);
    QFETCH(InetValues, after);
    writeInet(before);

    QVERIFY(platform::setSystemProxy(1080));
    QCOMPARE(readInet(), ours(1080));
    QCOMPARE(kBypassList.size(), 182);
    QVERIFY(restoreEntry());
    QVERIFY(platform::isStaleSystemProxy());
    QCOMPARE(os::sim::proxyAnnouncements(), announcements(1));

    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    QCOMPARE(readInet(), after);
    QVERIFY(!restoreEntry());
    QVERIFY(!platform::isStaleSystemProxy());
    QCOMPARE(os::sim::proxyAnnouncements(), announcements(2));
    QVERIFY(platform::appSettings().childGroups().isEmpty());
  }

  void secondSetKeepsTheFirstBackup() {
    writeInet(kCorporate);
    QVERIFY(platform::setSystemProxy(1080));
    QVERIFY(platform::setSystemProxy(2080));
    QCOMPARE(readInet(), ours(2080));
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    QCOMPARE(readInet(), kCorporate);
  }

  void clearWithoutOurProxyChangesNothing() {
    writeInet(kCorporate);
    platform::registry(kRunOnceKey)->setValue(u"VodevUVORestoreProxy"_s, u"left by someone"_s);
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    QCOMPARE(readInet(), kCorporate);
    QCOMPARE(restoreEntry(), u"left by someone"_s);
    QVERIFY(os::sim::proxyAnnouncements().empty());
  }

  void switchedOffTouchesNothing() {
    qputenv("DAVAD_NO_SYSTEM_PROXY", "");
    QVERIFY(platform::setSystemProxy(1080));
    QVERIFY(!QFileInfo::exists(simPath(u"registry"_s)));
    QVERIFY(platform::appSettings().childGroups().isEmpty());
    qunsetenv("DAVAD_NO_SYSTEM_PROXY");

    // A proxy set before the switch stays as it is, and is not reported as left behind.
    writeInet(kCorporate);
    QVERIFY(platform::setSystemProxy(1080));
    qputenv("DAVAD_NO_SYSTEM_PROXY", "");
    QVERIFY(!platform::isStaleSystemProxy());
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    QCOMPARE(readInet(), ours(1080));
    QVERIFY(platform::setSystemProxy(2080));
    QCOMPARE(readInet(), ours(1080));
    QCOMPARE(platform::appSettings().value(u"proxy/port"_s).toInt(), 1080);
    QCOMPARE(os::sim::proxyAnnouncements(), announcements(1));
    qunsetenv("DAVAD_NO_SYSTEM_PROXY");
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    QCOMPARE(readInet(), kCorporate);
  }

  void restoreEntryRunsTheProgramWithItsDataFolder_data() {
    QTest::addColumn<std::optional<QByteArray>>("dataDir");
    QTest::addColumn<QString>("expected");
    const QString program = u"\"/opt/davad vpn/davad-vpn\" --restore-proxy"_s;
    QTest::newRow("no data folder") << std::optional<QByteArray>() << program;
    QTest::newRow("data folder") << std::optional<QByteArray>("/srv/davad data")
                                 << program + u" \"/srv/davad data\""_s;
    QTest::newRow("set but empty") << std::optional<QByteArray>("")
                                   << program + u" \"%1\""_s.arg(QStandardPaths::writableLocation(
                                                    QStandardPaths::AppDataLocation));
  }

  void restoreEntryRunsTheProgramWithItsDataFolder() {
    QFETCH(std::optional<QByteArray>, dataDir);
    QFETCH(QString, expected);
    platform::testhooks::setProgramFilePath(u"/opt/davad vpn/davad-vpn"_s);
    // Each row is a run of its own, with its own data folder.
    platform::testhooks::forgetDataDirectory();
    if (dataDir)
      qputenv("DAVAD_DATA_DIR", *dataDir);
    else
      qunsetenv("DAVAD_DATA_DIR");
    QVERIFY(platform::setSystemProxy(1080));
    QCOMPARE(restoreEntry(), expected);
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
  }

  // A kill at any point of setSystemProxy leaves the user's settings on disk
  // and the proxy either untouched or repairable.
  void killedWhileSettingIsRepairedAtNextStart_data() {
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("restoreEntryWritten");
    QTest::addColumn<bool>("registryChanged");
    QTest::newRow("backup saved") << u"backup-saved"_s << false << false;
    QTest::newRow("restore entry written") << u"restore-entry-written"_s << true << false;
    QTest::newRow("proxy set") << u"done"_s << true << true;
  }

  void killedWhileSettingIsRepairedAtNextStart() {
    QFETCH(QString, point);
    QFETCH(bool, restoreEntryWritten);
    QFETCH(bool, registryChanged);
    writeInet(kCorporate);
    const QProcessEnvironment env = hostEnvironment(m_work->path());

    QProcess host;
    startHost(host, {u"set"_s, u"1080"_s, point}, env);
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += host.readAllStandardOutput()).contains("stopped"), kHostWaitMs);
    host.kill();
    QVERIFY(host.waitForFinished(kHostWaitMs));

    QCOMPARE(restoreEntry().has_value(), restoreEntryWritten);
    QCOMPARE(readInet(), registryChanged ? ours(1080) : kCorporate);
    QCOMPARE(runHost({u"repair"_s}, env), "repaired");
    QCOMPARE(readInet(), kCorporate);
    QVERIFY(!restoreEntry());
    QCOMPARE(runHost({u"stale"_s}, env), "clean");
  }

  void logonEntryRestoresFromAFreshProcess() {
    writeInet(kCorporate);
    const QString dataDir = m_work->filePath(u"data"_s);
    QProcess host;
    startHost(host, {u"set"_s, u"1080"_s, u"done"_s}, hostEnvironment(dataDir));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += host.readAllStandardOutput()).contains("stopped"), kHostWaitMs);
    host.kill();
    QVERIFY(host.waitForFinished(kHostWaitMs));

    const QStringList command = QProcess::splitCommand(restoreEntry().value_or(QString()));
    QCOMPARE(command.mid(1), QStringList({u"--restore-proxy"_s, dataDir}));
    QCOMPARE(runHost({u"restore"_s, command.at(2)}, hostEnvironment({})), QByteArray());
    QCOMPARE(readInet(), kCorporate);
    QVERIFY(!restoreEntry());
  }

  void restoreWithAMissingFolderCreatesIt() {
    writeInet(kCorporate);
    const QString dataDir = m_work->filePath(u"not/yet"_s);
    QCOMPARE(runHost({u"restore"_s, dataDir}, hostEnvironment({})), QByteArray());
    QVERIFY(QFileInfo(dataDir).isDir());
    QCOMPARE(readInet(), kCorporate);
  }

  void storeThatCannotBeWrittenKeepsTheRegistry() {
    writeInet(kCorporate);
    // A folder that cannot be set aside, since one is already in its place.
    QVERIFY(QDir(m_work->path()).mkpath(u"state.ini/held"_s));
    QVERIFY(QDir(m_work->path()).mkpath(u"state.ini.bad/held"_s));
    QCOMPARE(runHost({u"set"_s, u"1080"_s}, hostEnvironment(m_work->path())), "refused");
    QCOMPARE(readInet(), kCorporate);
    QVERIFY(!restoreEntry());
  }

  // "state.ini", or the older file taken over in its place, that cannot be
  // read as plain values of a regular file: the start goes on in bounded time
  // without its values, and the file is set aside as it was.
  void unreadableStateIsSetAside_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("kind");
    for (const bool older : {false, true}) {
      for (const EntryKind& entry : unreadableSettingsKinds())
        QTest::addRow("%s: %s", older ? "older file" : "state.ini", entry.name) << older << entry.kind;
    }
  }
  void unreadableStateIsSetAside() {
    QFETCH(bool, older);
    QFETCH(QString, kind);
    QProcessEnvironment env = hostEnvironment(older ? QString() : m_work->filePath(u"data"_s));
    env.insert(u"HOME"_s, m_work->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_work->filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_work->filePath(u"share"_s));
    const QString path =
        older ? m_work->filePath(u"config/VodevUVO/state.ini"_s) : m_work->filePath(u"data/state.ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(placeEntry(kind, path));
    QCOMPARE(runHost({u"stale"_s}, env), "clean");
    QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    const QFileInfo setAside(path + u".bad"_s);
    QVERIFY(setAside.exists() || setAside.isSymLink());
  }

  // Without "state.ini" and without a data folder of its own, the client takes
  // the keys of the older per-user "state" file over, once.
  void olderStateFileIsTakenOverOnce() {
    const QString olderPath = m_work->filePath(u"config/VodevUVO/state.ini"_s);
    {
      QSettings older(olderPath, QSettings::IniFormat);
      older.setValue(u"proxy/ours"_s, true);
      older.setValue(u"proxy/prevEnable"_s, 1);
      older.setValue(u"proxy/prevHasServer"_s, true);
      older.setValue(u"proxy/prevServer"_s, *kCorporate.server);
      older.setValue(u"proxy/prevHasOverride"_s, true);
      older.setValue(u"proxy/prevOverride"_s, *kCorporate.bypass);
      older.setValue(u"proxy/prevHasPac"_s, false);
      older.setValue(u"installId"_s, QString(64, u'a'));
    }
    QFile olderFile(olderPath);
    QVERIFY(olderFile.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = olderFile.readAll();
    olderFile.close();
    writeInet(ours(1080));

    QProcessEnvironment env = hostEnvironment({});
    env.insert(u"HOME"_s, m_work->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_work->filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_work->filePath(u"data"_s));
    QCOMPARE(runHost({u"repair"_s}, env), "repaired");
    QCOMPARE(readInet(), kCorporate);

    QVERIFY(olderFile.open(QIODevice::ReadOnly));
    QCOMPARE(olderFile.readAll(), olderBytes);
    const QString statePath = m_work->filePath(u"data/VodevUVO/state.ini"_s);
    QCOMPARE(QSettings(statePath, QSettings::IniFormat).value(u"installId"_s).toString(), QString(64, u'a'));
    QCOMPARE(runHost({u"stale"_s}, env), "clean");
  }
};

DAVAD_TEST_MAIN(Inet)
#include "tst_inet.moc"
