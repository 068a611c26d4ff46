#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "clientprocess.h"
#include "damagedentry.h"
#include "platform/systemproxy.h"
#include "testmain.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kUsage =
    "Davad VPN 0.5.8\n"
    "Usage: davad-vpn [--minimized] [vodevuvo://add/<subscription URL> | <server key>]\n"
    "       davad-vpn --quit       close the running instance (restores the system proxy)\n"
    "       davad-vpn --version\n"_ba;

const QByteArray kFolderFailure = u"Не удалось открыть папку данных"_s.toUtf8();

// Why a folder of the client's that others may change is refused.
const QString kOpenToOthers =
    u"в ней могут создавать, удалять и переименовывать файлы другие пользователи — закройте им доступ к ней"_s;

// The tests run as root, whom file permissions do not stop: a client run
// through this tool without those capabilities finds a read-only folder
// read-only. Empty when the tool is missing.
QString capabilityDropper() {
  return QStandardPaths::findExecutable(u"setpriv"_s);
}

QStringList withoutFileCapabilities(const QStringList& arguments) {
  const QString caps = u"-dac_override,-dac_read_search"_s;
  return QStringList{u"--inh-caps="_s + caps, u"--bounding-set="_s + caps, QStringLiteral(DAVAD_CLIENT_EXE)} +
         arguments;
}

bool setReadOnly(const QString& dir, bool readOnly) {
  const QFileDevice::Permissions readable =
      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::ExeUser;
  return QFile::setPermissions(
      dir, readOnly ? readable : readable | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

bool proxyMarkedOurs() {
  return QSettings(dataPath(u"state.ini"_s), QSettings::IniFormat).value(u"proxy/ours"_s).toBool();
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

  ClientProcess client() const { return ClientProcess(QStringLiteral(DAVAD_CLIENT_EXE)); }

  // Runs the client with `variable` set to `value` in its environment.
  ClientProcess::Result runWith(const QString& variable, const QString& value,
                                const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    ClientProcess started = client();
    started.setEnvironment(environment);
    return started.run(arguments);
  }

  // Runs the client without a data folder named, its per-user places in `home`.
  ClientProcess::Result runInHome(const QString& home, const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DAVAD_DATA_DIR"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/share"_s);
    ClientProcess started = client();
    started.setEnvironment(environment);
    return started.run(arguments);
  }

 private Q_SLOTS:
  void init() { prepareEnvironment(); }

  void printsAndExits_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("--version") << QStringList{u"--version"_s} << "Davad VPN 0.5.8\n"_ba;
    QTest::newRow("-v") << QStringList{u"-v"_s} << "Davad VPN 0.5.8\n"_ba;
    QTest::newRow("--help") << QStringList{u"--help"_s} << kUsage;
    QTest::newRow("-h") << QStringList{u"-h"_s} << kUsage;
    QTest::newRow("both give the version") << QStringList{u"--help"_s, u"-v"_s} << "Davad VPN 0.5.8\n"_ba;
    QTest::newRow("a plain word is passed over") << QStringList{u"hello"_s, u"-h"_s} << kUsage;
  }

  void printsAndExits() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    const ClientProcess::Result result = client().run(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, output);
    QCOMPARE(kUsage.size(), 210);
    QVERIFY(!QFile::exists(dataPath(u"store.dat"_s)));
  }

  void linkBeatsVersion() {
    ClientProcess first = client();
    QVERIFY(first.startInstance({u"--version"_s, u" -x"_s, u"vless://id@host:443#A"_s}));
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(first.waitForExit(), 0);
    QCOMPARE(first.output(), QByteArray());
  }

  void quitWithoutInstanceStartsNothing() {
    const ClientProcess::Result result = client().run({u"--quit"_s});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QDir(dataPath({})).entryList(QDir::Files), QStringList());
  }

  void restoreProxy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withInstance");
    QTest::addColumn<bool>("restored");
    QTest::newRow("network path") << QStringList{u"--restore-proxy"_s, u"//srv/share"_s} << false << false;
    QTest::newRow("unc path") << QStringList{u"--restore-proxy"_s, u"\\\\srv\\share"_s} << false << false;
    QTest::newRow("missing folder") << QStringList{u"--restore-proxy"_s, dataPath(u"none"_s)} << false
                                    << false;
    QTest::newRow("instance runs") << QStringList{u"--restore-proxy"_s} << true << false;
    QTest::newRow("data folder") << QStringList{u"--restore-proxy"_s} << false << true;
    QTest::newRow("named folder") << QStringList{u"--restore-proxy"_s, dataPath({})} << false << true;
  }

  void restoreProxy() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, withInstance);
    QFETCH(bool, restored);
    QVERIFY(platform::setSystemProxy(1080));
    QVERIFY(proxyMarkedOurs());
    ClientProcess instance = client();
    QProcessEnvironment noProxy = QProcessEnvironment::systemEnvironment();
    // The instance would clear the proxy itself at start.
    noProxy.insert(u"DAVAD_NO_SYSTEM_PROXY"_s, u"1"_s);
    instance.setEnvironment(noProxy);
    if (withInstance)
      QVERIFY(instance.startInstance());

    QCOMPARE(client().run(arguments).exitCode, 0);
    QCOMPARE(proxyMarkedOurs(), !restored);
    if (withInstance) {
      QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
      QCOMPARE(instance.waitForExit(), 0);
    }
    if (!restored)
      platform::clearSystemProxy(platform::ProxyClear::Always);
  }

  void secondStartHandsOverAndQuitShutsDown() {
    ClientProcess first = client();
    QVERIFY(first.startInstance());
    const QString name = instanceServerName(dataPath({}));
    QCOMPARE(name.size(), 45);
    QCOMPARE(client().run({}).exitCode, 0);
    QCOMPARE(client().run({u"--minimized"_s, u"ss://a@b:1"_s}).exitCode, 0);
    QCOMPARE(first.process().state(), QProcess::Running);

    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(first.waitForExit(), 0);
    // The normal shut-down wrote the store; the lock is gone, the pipe file stays.
    QVERIFY(QFile::exists(dataPath(u"store.dat"_s)));
    QVERIFY(!QFile::exists(dataPath(u"instance.lock"_s)));
    QCOMPARE(instanceServerName(dataPath({})), name);
  }

  // The toolkit would rebuild the escaped "@Variant(...)" into a list of
  // 2^31 points at start; the client sets the file aside and starts afresh.
  void viewStateItCannotReadIsSetAside_data() {
    QTest::addColumn<QByteArray>("theme");
    QTest::newRow("hex escape") << "\\x40Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)"_ba;
    QTest::newRow("octal escape") << "\\100Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)"_ba;
  }
  void viewStateItCannotReadIsSetAside() {
    QFETCH(QByteArray, theme);
    const QByteArray text = "[appearance]\ntheme=" + theme + '\n';
    QFile file(dataPath(u"ui.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    ClientProcess started = client();
    QVERIFY(started.startInstance());
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(started.waitForExit(), 0);
    QFile setAside(dataPath(u"ui.ini.bad"_s));
    QVERIFY(setAside.open(QIODevice::ReadOnly));
    QCOMPARE(setAside.readAll(), text);
  }

  // A folder the client may not write holds no instance: the start says
  // why and fails instead of handing over to nobody; a quit has nothing to end.
  void readOnlyDataFolderIsReported() {
    const QString dropper = capabilityDropper();
    if (dropper.isEmpty())
      QSKIP("setpriv is not installed: a root test cannot make a folder read-only to the client");
    const QString dir = qEnvironmentVariable("DAVAD_DATA_DIR");
    QVERIFY(setReadOnly(dir, true));
    const ClientProcess::Result started = ClientProcess(dropper).run(withoutFileCapabilities({}));
    const ClientProcess::Result quit = ClientProcess(dropper).run(withoutFileCapabilities({u"--quit"_s}));
    QVERIFY(setReadOnly(dir, false));

    QCOMPARE(started.exitCode, 1);
    // The toolkit may warn about its runtime folder before.
    const QString said =
        u"\nНе удалось открыть папку данных %1: нет доступа (%2)\n"_s.arg(dir, qt_error_string(EACCES));
    QVERIFY2(started.err.endsWith(said.toUtf8()), started.err.constData());
    QCOMPARE(quit.exitCode, 0);
    QVERIFY2(!quit.err.contains(kFolderFailure), quit.err.constData());
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
  }

  // A lock another instance holds is found even where nothing can be written.
  void heldLockInAReadOnlyFolderIsHandedOver() {
    const QString dropper = capabilityDropper();
    if (dropper.isEmpty())
      QSKIP("setpriv is not installed: a root test cannot make a folder read-only to the client");
    const QString dir = qEnvironmentVariable("DAVAD_DATA_DIR");
    ClientProcess first = client();
    QVERIFY(first.startInstance());
    QVERIFY(setReadOnly(dir, true));
    const ClientProcess::Result shown = ClientProcess(dropper).run(withoutFileCapabilities({}));
    const ClientProcess::Result quit = ClientProcess(dropper).run(withoutFileCapabilities({u"--quit"_s}));
    QVERIFY(setReadOnly(dir, false));

    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(!shown.err.contains(kFolderFailure), shown.err.constData());
    QCOMPARE(quit.exitCode, 0);
    QCOMPARE(first.waitForExit(), 0);
  }

  // The stand-in's folder takes every write of the stand-in: anything but a
  // folder of the user's own, closed to others, is said as such, and nothing
  // is written there or where a link leads; a quit has nothing to end.
  void unfitStandInFolderIsReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a folder") << u"link:outside"_s << u"на её месте ссылка"_s;
    QTest::newRow("dangling link") << u"link:missing"_s << u"на её месте ссылка"_s;
    QTest::newRow("file") << u"not a folder"_s << u"на её месте лежит не папка"_s;
    QTest::newRow("pipe") << u"pipe"_s << u"на её месте лежит не папка"_s;
    QTest::newRow("another user's folder") << u"foreign"_s << u"она принадлежит другому пользователю"_s;
    QTest::newRow("folder open to others")
        << u"open"_s << u"она открыта не только владельцу (права должны быть 700)"_s;
  }
  void unfitStandInFolderIsReported() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.filePath(u"sim"_s);
    const QString outside = scratch.filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(outside));
    if (kind == u"foreign"_s || kind == u"open"_s) {
      QVERIFY(QDir().mkdir(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      if (kind == u"open"_s)
        QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
      else if (geteuid() != 0)
        QSKIP("only root can give a folder to another user");
      else
        QCOMPARE(chown(QFile::encodeName(root).constData(), 65534, 65534), 0);
    } else {
      QVERIFY(placeEntry(kind, root));
    }
    const ClientProcess::Result result = runWith(u"DAVAD_SIM_ROOT"_s, root, {});
    const ClientProcess::Result quit = runWith(u"DAVAD_SIM_ROOT"_s, root, {u"--quit"_s});
    const ClientProcess::Result restore = runWith(u"DAVAD_SIM_ROOT"_s, root, {u"--restore-proxy"_s});

    QCOMPARE(result.exitCode, 1);
    const QString said =
        u"Папка %1, где хранится состояние заменителя служб Windows, не подходит: %2. Удалите "
        u"или переименуйте её и запустите программу снова.\n"_s.arg(root, reason);
    QVERIFY2(result.err.endsWith(said.toUtf8()), result.err.constData());
    QCOMPARE(quit.exitCode, 0);
    QCOMPARE(restore.exitCode, 1);
    QVERIFY2(restore.err.endsWith(said.toUtf8()), restore.err.constData());
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    if (QFileInfo(root).isDir() && !QFileInfo(root).isSymLink())
      QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QVERIFY(!QFileInfo::exists(dataPath(u"instance.lock"_s)));
  }

  // The data folder a start makes is the user's alone from its creation,
  // whatever the process's mask lets others have.
  void freshDataFolderIsTheUsersAlone_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("start") << QStringList{u"--quit"_s};
    QTest::newRow("restore") << QStringList{u"--restore-proxy"_s};
  }
  void freshDataFolderIsTheUsersAlone() {
    QFETCH(QStringList, arguments);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString dir = scratch.filePath(u"new/data"_s);
    const mode_t before = umask(0);
    const ClientProcess::Result result = runWith(u"DAVAD_DATA_DIR"_s, dir, arguments);
    umask(before);
    QCOMPARE(result.exitCode, 0);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(dir).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
  }

  // A data folder of another user, or one others may add entries to, could
  // hold a lock, a pipe name or a store of theirs: no start, restore or
  // quit uses it, and nothing is written there.
  void dataFolderNotTheUsersAloneIsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open to its group") << 0770 << false << kOpenToOthers;
    QTest::newRow("open to all") << 0777 << false << kOpenToOthers;
    QTest::newRow("another user's") << 0700 << true << u"она принадлежит другому пользователю"_s;
  }
  void dataFolderNotTheUsersAloneIsRefused() {
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(QString, reason);
    if (foreign && geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString dir = scratch.filePath(u"data"_s);
    QVERIFY(QDir().mkdir(dir));
    QCOMPARE(chmod(QFile::encodeName(dir).constData(), mode_t(mode)), 0);
    if (foreign)
      QCOMPARE(chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
    const ClientProcess::Result result = runWith(u"DAVAD_DATA_DIR"_s, dir, {});
    const ClientProcess::Result quit = runWith(u"DAVAD_DATA_DIR"_s, dir, {u"--quit"_s});
    const ClientProcess::Result restore = runWith(u"DAVAD_DATA_DIR"_s, dir, {u"--restore-proxy"_s});
    const ClientProcess::Result restoreNamed = runWith(u"DAVAD_DATA_DIR"_s, dir, {u"--restore-proxy"_s, dir});

    const QByteArray said = u"Не удалось открыть папку данных %1: %2\n"_s.arg(dir, reason).toUtf8();
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.endsWith(said), result.err.constData());
    QCOMPARE(quit.exitCode, 0);
    QVERIFY2(!quit.err.contains(kFolderFailure), quit.err.constData());
    for (const ClientProcess::Result& refused : {restore, restoreNamed}) {
      QCOMPARE(refused.exitCode, 1);
      QVERIFY2(refused.err.endsWith(said), refused.err.constData());
    }
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(dir).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(mode));
  }

  // Without a data folder named, the view state lies in the per-user
  // settings folder, judged as the data folder is: one others may add
  // entries to refuses the start with its reason and gets nothing.
  void viewStateFolderNotTheUsersAloneIsRefused() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(u"config/VodevUVO"_s);
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0770), 0);
    const ClientProcess::Result result = runInHome(home.path(), {});

    QCOMPARE(result.exitCode, 1);
    const QString said = u"Не удалось открыть папку %1 для файла ui.ini: %2\n"_s.arg(folder, kOpenToOthers);
    QVERIFY2(result.err.endsWith(said.toUtf8()), result.err.constData());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
  }

  // An instance keeps running when its data folder, or a folder above it,
  // is opened to others: a quit that can no longer reach it says why and
  // fails; once the folder is closed again it ends the instance.
  void quitInARefusedFolderWithAnInstanceFails_data() {
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("reason");  // %1: the folder opened
    QTest::newRow("the data folder") << dataPath({}) << kOpenToOthers;
    QTest::newRow("the folder above it")
        << QFileInfo(QDir::cleanPath(dataPath({}))).absolutePath()
        << u"папку %1 могут изменять другие пользователи — закройте им доступ к ней"_s;
  }
  void quitInARefusedFolderWithAnInstanceFails() {
    QFETCH(QString, opened);
    QFETCH(QString, reason);
    const QString dir = QDir::cleanPath(dataPath({}));
    opened = QDir::cleanPath(opened);
    ClientProcess first = client();
    QVERIFY(first.startInstance());
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(opened).constData(), &info), 0);
    QCOMPARE(chmod(QFile::encodeName(opened).constData(), 0777), 0);
    const ClientProcess::Result refused = client().run({u"--quit"_s});
    QCOMPARE(chmod(QFile::encodeName(opened).constData(), info.st_mode & 07777), 0);

    QCOMPARE(refused.exitCode, 1);
    const QString said =
        u"Не удалось открыть папку данных %1: %2. Davad VPN, запущенный с этой папкой, не "
        u"завершён: завершите его процесс в диспетчере задач.\n"_s.arg(dir, reason.arg(opened));
    QVERIFY2(refused.err.endsWith(said.toUtf8()), refused.err.constData());
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(first.waitForExit(), 0);
  }

  // The instance keeps its files in the folder judged at its start: the
  // user's link on the way retargeted meanwhile gets none of them.
  void linkRetargetedAfterTheStartGetsNothing() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    QVERIFY(QDir().mkdir(root + u"/first"_s) && QDir().mkdir(root + u"/second"_s));
    QVERIFY(QFile::link(root + u"/first"_s, root + u"/link"_s));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DAVAD_DATA_DIR"_s, root + u"/link/data"_s);
    ClientProcess instance = client();
    instance.setEnvironment(environment);
    QVERIFY(instance.startInstance());
    QVERIFY(QFile::remove(root + u"/link"_s) && QFile::link(root + u"/second"_s, root + u"/link"_s));
    // Asked to quit through the folder it was started in.
    environment.insert(u"DAVAD_DATA_DIR"_s, root + u"/first/data"_s);
    ClientProcess quit = client();
    quit.setEnvironment(environment);
    QCOMPARE(quit.run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(instance.waitForExit(), 0);

    QCOMPARE(QDir(root + u"/second"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    for (const QString& name : {u"store.dat"_s, u"ui.ini"_s, u"instance.pipe"_s})
      QVERIFY2(QFileInfo::exists(root + u"/first/data/"_s + name), qPrintable(name));
  }

  // Where no instance can run, a quit has nothing to end: a path through a
  // file, through a folder the user may not enter, through links in a loop
  // or one more than the system follows, or a name too long.
  void quitWhereNoInstanceCanRunSucceeds_data() {
    QTest::addColumn<QString>("blocked");  // what stands on the way
    QTest::newRow("through a file") << u"file"_s;
    QTest::newRow("through a folder the user may not enter") << u"closed"_s;
    QTest::newRow("through links in a loop") << u"loop"_s;
    QTest::newRow("through 41 links") << u"chain"_s;
    QTest::newRow("a name too long") << u"long"_s;
  }
  void quitWhereNoInstanceCanRunSucceeds() {
    QFETCH(QString, blocked);
    if (blocked == u"closed"_s && capabilityDropper().isEmpty())
      QSKIP("setpriv is missing: root enters any folder");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString way = scratch.filePath(blocked);
    if (blocked == u"file"_s) {
      QVERIFY(davad::test::placeEntry(blocked, way));
    } else if (blocked == u"closed"_s) {
      QVERIFY(QDir().mkdir(way));
      QCOMPARE(chmod(QFile::encodeName(way).constData(), 0), 0);
    } else if (blocked == u"loop"_s) {
      QVERIFY(QFile::link(u"loop2"_s, way) && QFile::link(blocked, scratch.filePath(u"loop2"_s)));
    } else if (blocked == u"chain"_s) {
      // chain0 leads to chain1, ..., chain40 to a folder.
      QVERIFY(QDir().mkdir(scratch.filePath(u"real"_s)));
      for (int at = 0; at <= 40; ++at) {
        const QString next = at == 40 ? u"real"_s : blocked + QString::number(at + 1);
        QVERIFY(QFile::link(next, scratch.filePath(blocked + QString::number(at))));
      }
      way = scratch.filePath(u"chain0"_s);
    } else {
      way = scratch.filePath(QString(300, u'x'));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DAVAD_DATA_DIR"_s, way + u"/data"_s);
    const bool closed = blocked == u"closed"_s;
    ClientProcess quit(closed ? capabilityDropper() : QStringLiteral(DAVAD_CLIENT_EXE));
    quit.setEnvironment(environment);
    const ClientProcess::Result result =
        quit.run(closed ? withoutFileCapabilities({u"--quit"_s}) : QStringList{u"--quit"_s});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(!result.err.contains(kFolderFailure), result.err.constData());
  }

  // The default location lies in the folder the system names for the
  // user's application data, which is the user's on the system's word: a
  // home its own group may write (as with user private groups) starts.
  void defaultLocationBelowAGroupWritableHomeStarts() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(u"home"_s);
    QVERIFY(QDir().mkdir(home));
    QCOMPARE(chmod(QFile::encodeName(home).constData(), 0775), 0);
    const ClientProcess::Result result = runInHome(home, {u"--restore-proxy"_s});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(QFileInfo(home + u"/share/VodevUVO"_s).isDir(), result.err.constData());
  }

  void lockOfAKilledInstanceIsTakenOver() {
    ClientProcess killed = client();
    QVERIFY(killed.startInstance());
    killed.process().kill();
    QVERIFY(killed.process().waitForFinished(kWaitMs));
    QVERIFY(QFile::exists(dataPath(u"instance.lock"_s)));

    ClientProcess next = client();
    QVERIFY(next.startInstance());
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(next.waitForExit(), 0);
  }
};

DAVAD_UI_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
