#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <thread>

#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "platform/os/simcontrol.h"
#include "platform/protecteddata.h"
#include "testmain.h"
#include "teststore.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

using davad::test::kWaitMs;
constexpr int kCutStoreServers = 5000;
constexpr qint64 kOversized = (qint64(256) << 20) + 1;
const QString kSetAside = u"Не удалось прочитать сохранённые данные — начинаем с чистого листа"_s;
const QString kSaveFailed = u"Не удалось сохранить данные"_s;

QTimer* saveTimer(AppController& controller) {
  return controller.findChild<QTimer*>(u"saveTimer"_s);
}

// What a store file holds, through its envelope; nullopt when it cannot be opened.
std::optional<StoreDocument> storeOf(const test::ControllerWorld& world,
                                     const QString& name = u"store.dat"_s) {
  bool ok = false;
  const QByteArray json = platform::unprotectData(world.readData(name), &ok);
  return ok ? readStoreJson(json) : std::nullopt;
}

const QString kLeftAsItIs =
    u"Не удалось открыть сохранённые данные — файл оставлен как есть, изменения этого запуска не сохранятся"_s;

// A store this run leaves as it is: the user hears of it once, as the store
// is read, and the saves this run refuses (the one the new local login asks
// for among them) say nothing more.
void toldOnceAndSavesNothing(AppController& controller, const QString& text) {
  QSignalSpy notices(&controller, &AppController::notice);
  QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
  QCOMPARE(notices.at(0), QVariantList({text, true}));
  QTRY_VERIFY_WITH_TIMEOUT(!saveTimer(controller)->isActive(), kWaitMs);
  testhooks::ControllerSteps::saveNow(controller);
  QCOMPARE(notices.count(), 1);
}

int fileMode(const QString& path) {
  struct stat info {};
  return stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// What lies at `path`, told without opening it.
QString whatIsAt(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink())
    return u"link to "_s + info.symLinkTarget();
  struct stat status {};
  if (lstat(QFile::encodeName(path).constData(), &status) != 0)
    return u"nothing"_s;
  if (S_ISFIFO(status.st_mode))
    return u"pipe"_s;
  if (S_ISDIR(status.st_mode))
    return u"folder"_s;
  return u"file of %1 bytes"_s.arg(status.st_size);
}

}  // namespace

class ControllerStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void freshStartMakesTheLocalLogin() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QVERIFY(controller.logLines().isEmpty());
    QVERIFY(!QFile::exists(world.dataPath(u"store.dat.bad"_s)));
    QCOMPARE(controller.settings().proxyUser, u"davad"_s);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{24}$"_s).match(controller.settings().proxyPass).hasMatch());
    QVERIFY(controller.localAuthAuto());

    QCOMPARE(saveTimer(controller)->interval(), 400);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(world.dataPath(u"store.dat"_s)), kWaitMs);
    QVERIFY(world.readData(u"store.dat"_s).startsWith("DPAPI1"));
    QCOMPARE(fileMode(world.dataPath(u"store.dat"_s)), 0600);
    const std::optional<StoreDocument> stored = storeOf(world);
    QVERIFY(stored);
    QVERIFY(stored->localAuthInit && stored->localAuthAuto);
    QCOMPARE(stored->settings.proxyPass, controller.settings().proxyPass);
  }

  void unreadableStoreIsSetAside_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("garbage") << QByteArray("\x00\x01garbage", 9);
    QTest::addRow("envelope tag and junk") << QByteArray("DPAPI1\x13\x37junk");
    QTest::addRow("empty object") << platform::protectData("{}");
    QTest::addRow("not an object") << platform::protectData("[1,2]");
    QTest::addRow("empty file") << QByteArray();
  }
  void unreadableStoreIsSetAside() {
    QFETCH(QByteArray, content);
    test::ControllerWorld world;
    world.writeData(u"store.dat"_s, content);
    world.writeData(u"store.dat.bad"_s, "older");
    AppController& controller = world.controller();

    QCOMPARE(world.readData(u"store.dat.bad"_s), content);
    const QStringList older = QDir(world.dataDir()).entryList({u"store.dat.bad-*"_s});
    QCOMPARE(older.size(), 1);
    QCOMPARE(world.readData(older.first()), "older");
    QVERIFY(test::logHas(controller, u"app       "_s + kSetAside + u"; они сохранены в файле "_s +
                                         QDir::toNativeSeparators(world.dataPath(u"store.dat.bad"_s))));
    QVERIFY(controller.profiles().isEmpty());
    QVERIFY(controller.subscriptions().isEmpty());
    QVERIFY(controller.selectedId().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(world.dataPath(u"store.dat"_s)), kWaitMs);
    QVERIFY(world.readData(u"store.dat"_s).startsWith("DPAPI1"));
    QCOMPARE(fileMode(world.dataPath(u"store.dat"_s)), 0600);
  }

  // Protection that fails at every start (another user's context each
  // time): each start sets the fresh store of the one before aside, and the
  // user's real store, set aside first, outlives them all.
  void storeFailingAtEveryStartKeepsTheOriginal() {
    test::ControllerWorld world;
    os::sim::setProtectionUid(1000);
    StoreDocument real;
    real.profiles << test::server(u"mine"_s);
    test::writeStore(world, real);
    for (int start = 1; start <= 7; ++start) {
      os::sim::setProtectionUid(1000 + start);
      QVERIFY(world.controller().profiles().isEmpty());
      testhooks::ControllerSteps::saveNow(world.controller());
      world.destroyController();
    }

    os::sim::setProtectionUid(1000);
    const QStringList kept = QDir(world.dataDir()).entryList({u"store.dat.bad-*"_s}, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), 5);
    const std::optional<StoreDocument> original = storeOf(world, kept.first());
    QVERIFY(original);
    QCOMPARE(original->profiles.value(0).id, u"mine"_s);
    os::sim::setProtectionUid(std::nullopt);
  }

  // Cut short by another writer (as a copy over it does) once the controller
  // has it open, and whole again once the controller is built: the store
  // loads whole or is set aside, and what the writer leaves is still there.
  void storeCutShortWhileReadIsNeverLost() {
    test::ControllerWorld world;
    StoreDocument big;
    for (int i = 0; i < kCutStoreServers; ++i)
      big.profiles << test::server(QString::number(i));
    test::writeSettledStore(world, big);
    const QByteArray whole = world.readData(u"store.dat"_s);
    const QByteArray path = QFile::encodeName(world.dataPath(u"store.dat"_s));
    const int fd = open(path.constData(), O_WRONLY | O_CLOEXEC);
    const int opens = inotify_init1(IN_CLOEXEC);
    QVERIFY(fd >= 0 && opens >= 0 && inotify_add_watch(opens, path.constData(), IN_OPEN) >= 0);
    std::atomic<bool> built = false;
    bool opened = false;
    bool written = true;
    // From the controller's opening on (an event that waits for the writer),
    // mostly whole, so that the controller finds it whole then, and cut to
    // nothing every sixteenth write.
    std::thread writer([&] {
      pollfd watch{opens, POLLIN, 0};
      do
        opened = poll(&watch, 1, 50) == 1;
      while (!opened && !built);
      for (int pass = 1; written && !built; ++pass)
        written = pwrite(fd, whole.constData(), whole.size(), 0) == whole.size() &&
                  (pass % 16 != 0 || ftruncate(fd, 0) == 0);
      written = written && pwrite(fd, whole.constData(), whole.size(), 0) == whole.size();
    });
    AppController& controller = world.controller();
    built = true;
    writer.join();
    close(fd);
    close(opens);

    QVERIFY(opened && written);
    if (controller.profiles().size() == kCutStoreServers) {
      QVERIFY(controller.logLines().isEmpty());
      QCOMPARE(world.readData(u"store.dat"_s), whole);
    } else {
      QVERIFY(controller.profiles().isEmpty());
      QVERIFY(test::logHas(controller, u"app       "_s + kSetAside + u"; они сохранены в файле "_s +
                                           QDir::toNativeSeparators(world.dataPath(u"store.dat.bad"_s))));
      QCOMPARE(world.readData(u"store.dat.bad"_s), whole);
    }
  }

  void plainStoreLoadsAndIsRewrittenSealed() {
    test::ControllerWorld world;
    const QJsonObject store{
        {u"version"_s, 1},
        {u"settings"_s, QJsonObject{{u"mode"_s, u"proxy"_s}, {u"proxyUser"_s, u"me"_s}}},
        {u"localAuthInit"_s, true},
        {u"subscriptions"_s,
         QJsonArray{test::subscription(u"s1"_s).toJson(), QJsonObject{{u"name"_s, u"no id"_s}}}},
        {u"profiles"_s, QJsonArray{test::server(u"a"_s).toJson(), QJsonObject{{u"name"_s, u"no id"_s}},
                                   test::server(u"b"_s).toJson()}},
        {u"selectedId"_s, u"gone"_s},
    };
    world.writeData(u"store.dat"_s, "PLAIN1" + QJsonDocument(store).toJson());
    AppController& controller = world.controller();

    QVERIFY(controller.logLines().isEmpty());
    QCOMPARE(controller.settings().mode, u"proxy"_s);
    QCOMPARE(controller.profiles(), QList<Profile>({test::server(u"a"_s), test::server(u"b"_s)}));
    QCOMPARE(controller.subscriptions().size(), 1);
    QCOMPARE(controller.selectedId(), u"a"_s);
    QVERIFY(controller.profileById(u"b"_s));
    QCOMPARE(controller.profileById(u"b"_s)->name, u"Server b"_s);
    QVERIFY(!controller.profileById(u"gone"_s));
    QCOMPARE(controller.subscriptionById(u"s1"_s)->id, u"s1"_s);
    QVERIFY(!controller.subscriptionById(u"s2"_s));

    testhooks::ControllerSteps::saveNow(controller);
    QVERIFY(world.readData(u"store.dat"_s).startsWith("DPAPI1"));
    const std::optional<StoreDocument> stored = storeOf(world);
    QVERIFY(stored);
    QCOMPARE(stored->profiles, controller.profiles());
    QCOMPARE(stored->selectedId, u"a"_s);
  }

  void userLoginWithoutPasswordGeneratesNothing() {
    test::ControllerWorld world;
    const QJsonObject store{{u"settings"_s, QJsonObject{{u"proxyUser"_s, u"me"_s}}},
                            {u"profiles"_s, QJsonArray()}};
    world.writeData(u"store.dat"_s, platform::protectData(QJsonDocument(store).toJson()));
    AppController& controller = world.controller();
    QCOMPARE(controller.settings().proxyUser, u"me"_s);
    QVERIFY(controller.settings().proxyPass.isEmpty());
    QVERIFY(!controller.localAuthAuto());
    testhooks::ControllerSteps::saveNow(controller);
    const std::optional<StoreDocument> stored = storeOf(world);
    QVERIFY(stored);
    QVERIFY(stored->localAuthInit);
    QVERIFY(!stored->localAuthAuto);
  }

  void burstOfChangesWritesOnce() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QTimer* timer = saveTimer(controller);
    QSignalSpy writes(timer, &QTimer::timeout);
    for (int i = 0; i < 10; ++i) {
      testhooks::ControllerSteps::scheduleSave(controller);
      QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(writes.count(), 1, kWaitMs);
    QVERIFY(!timer->isActive());
    QVERIFY(QFile::exists(world.dataPath(u"store.dat"_s)));
  }

  // A store that is there but cannot be read is no fresh start: it stays as
  // it is and this run writes none. A pipe would hold the start for ever and
  // a device feed it until memory runs out; an oversized file is not read.
  void unopenableStoreIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("folder") << u"folder"_s;
    QTest::addRow("pipe") << u"pipe"_s;
    QTest::addRow("link to an endless device") << u"link to /dev/zero"_s;
    QTest::addRow("larger than any store") << u"file of %1 bytes"_s.arg(kOversized);
  }
  void unopenableStoreIsLeftAlone() {
    QFETCH(QString, kind);
    test::ControllerWorld world;
    const QString store = world.dataPath(u"store.dat"_s);
    const QByteArray storeName = QFile::encodeName(store);
    if (kind == u"folder")
      QVERIFY(QDir(world.dataDir()).mkpath(u"store.dat/inner"_s));
    else if (kind == u"pipe")
      QCOMPARE(mkfifo(storeName.constData(), 0600), 0);
    else if (kind.startsWith(u"link"))
      QVERIFY(QFile::link(u"/dev/zero"_s, store));
    else {
      // Sparse: it takes no room on the disk.
      world.writeData(u"store.dat"_s, {});
      QCOMPARE(truncate(storeName.constData(), kOversized), 0);
    }
    QCOMPARE(whatIsAt(store), kind);

    AppController& controller = world.controller();
    QCOMPARE(controller.logLines().size(), 1);
    QVERIFY(controller.logLines().first().endsWith(kLeftAsItIs));
    QVERIFY(!QFile::exists(world.dataPath(u"store.dat.bad"_s)));

    toldOnceAndSavesNothing(controller, kLeftAsItIs);
    if (QTest::currentTestFailed())
      return;
    QCOMPARE(controller.logLines().size(), 1);
    QCOMPARE(whatIsAt(store), kind);
    if (kind == u"folder")
      QVERIFY(QFileInfo(world.dataPath(u"store.dat/inner"_s)).isDir());
  }

  void storeThatCannotBeSetAsideIsLeftAlone() {
    test::ControllerWorld world;
    const QByteArray content("garbage that must survive");
    world.writeData(u"store.dat"_s, content);
    QVERIFY(QDir(world.dataDir()).mkpath(u"store.dat.bad/held"_s));
    AppController& controller = world.controller();
    const QString text =
        u"Не удалось прочитать сохранённые данные и отложить их — файл оставлен как есть, изменения этого "
        "запуска не сохранятся"_s;
    QCOMPARE(controller.logLines().size(), 1);
    QVERIFY(controller.logLines().first().endsWith(text));

    toldOnceAndSavesNothing(controller, text);
    if (QTest::currentTestFailed())
      return;
    controller.shutdown();
    QCOMPARE(controller.logLines().size(), 1);
    QCOMPARE(world.readData(u"store.dat"_s), content);
  }

  void failedSaveIsReportedOncePerRun_data() {
    QTest::addColumn<bool>("protectionFails");
    QTest::addRow("protection fails") << true;
    QTest::addRow("file cannot be written") << false;
  }
  void failedSaveIsReportedOncePerRun() {
    QFETCH(bool, protectionFails);
    test::ControllerWorld world;
    test::writeStore(world, {});
    const QByteArray before = world.readData(u"store.dat"_s);
    AppController& controller = world.controller();
    QSignalSpy notices(&controller, &AppController::notice);
    if (protectionFails)
      os::sim::setFlag("dpapi-fail", true);
    else  // a folder in the store's place cannot be written over, even by root
      QVERIFY(QFile::remove(world.dataPath(u"store.dat"_s)) && QDir(world.dataDir()).mkdir(u"store.dat"_s));

    testhooks::ControllerSteps::saveNow(controller);
    testhooks::ControllerSteps::saveNow(controller);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0), QVariantList({kSaveFailed, true}));
    int failures = 0;
    for (const QString& line : controller.logLines())
      failures += line.contains(u"app       Не удалось сохранить данные: "_s);
    QCOMPARE(failures, 1);
    if (protectionFails) {
      QCOMPARE(world.readData(u"store.dat"_s), before);
      os::sim::setFlag("dpapi-fail", false);
    }
  }
};

DAVAD_TEST_MAIN(ControllerStoreTest)
#include "tst_controllerstore.moc"
