#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cerrno>

#include <memory>

#include "damagedentry.h"
#include "filecontent.h"
#include "platform/instancelock.h"
#include "testmain.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;
using State = platform::InstanceLock::State;

namespace {

const QByteArray kStore = "the user's servers"_ba;

}  // namespace

class InstanceLockTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;

  QString path(const QString& name) const { return m_dir->filePath(name); }
  QString lockPath() const { return path(u"instance.lock"_s); }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile store(path(u"store.dat"_s));
    QVERIFY(store.open(QIODevice::WriteOnly) && store.write(kStore) == kStore.size());
  }

  // No content and no kind of entry holds a start up: a lock nobody holds is
  // taken, in a file of its own, with the lines an older build reads; what
  // was no file of its own is moved aside, and the store stays as it was.
  void takenWhateverTheNameHeld_data() {
    addKindRows(damagedEntryKinds());
    QTest::addRow("a dead holder's lines") << u"2147483646\ndavad-vpn\nhost\n"_s;
    QTest::addRow("second name of the store") << u"hard link"_s;
  }
  void takenWhateverTheNameHeld() {
    QFETCH(QString, kind);
    if (kind == u"hard link"_s)
      QCOMPARE(::link(QFile::encodeName(path(u"store.dat"_s)).constData(),
                      QFile::encodeName(lockPath()).constData()),
               0);
    else
      QVERIFY(placeEntry(kind, lockPath()));
    const QFileInfo placed(lockPath());
    const bool ownFile = placed.isFile() && !placed.isSymLink() && kind != u"hard link"_s;
    {
      platform::InstanceLock lock(lockPath());
      QCOMPARE(lock.tryLock(), State::Taken);
      const QFileInfo taken(lockPath());
      QVERIFY(taken.isFile() && !taken.isSymLink());
      const QList<QByteArray> lines = contentOf(lockPath()).split('\n');
      QCOMPARE(lines.size(), 6);
      QCOMPARE(lines.at(0), QByteArray::number(QCoreApplication::applicationPid()));
      QCOMPARE(lines.at(1), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8());
      const QFileInfo setAside(lockPath() + u".bad"_s);
      QCOMPARE(setAside.exists() || setAside.isSymLink(), !ownFile);
      QCOMPARE(contentOf(path(u"store.dat"_s)), kStore);
    }
    QVERIFY(!QFileInfo::exists(lockPath()));
    QCOMPARE(contentOf(path(u"store.dat"_s)), kStore);
  }

  // One holder at a time, this build's or an older one's: each sees the
  // other's lock, and a released lock is free for the next.
  void oneHolderAtATime() {
    auto first = std::make_unique<platform::InstanceLock>(lockPath());
    QCOMPARE(first->tryLock(), State::Taken);
    platform::InstanceLock second(lockPath());
    QCOMPARE(second.tryLock(), State::Held);
    QLockFile older(lockPath());
    older.setStaleLockTime(0);
    QVERIFY(!older.tryLock(0));
    QCOMPARE(older.error(), QLockFile::LockFailedError);

    first.reset();
    QVERIFY(older.tryLock(0));
    QCOMPARE(second.tryLock(), State::Held);
    older.unlock();
    QCOMPARE(second.tryLock(), State::Taken);
  }

  // Whether an instance may run there is told without making, taking or
  // changing anything: only a held lock says so.
  void runningInstanceIsToldWithoutTakingTheLock() {
    QVERIFY(!platform::instanceMayRun(lockPath()));
    QVERIFY(!QFileInfo::exists(lockPath()));
    {
      platform::InstanceLock held(lockPath());
      QCOMPARE(held.tryLock(), State::Taken);
      QVERIFY(platform::instanceMayRun(lockPath()));
      platform::InstanceLock second(lockPath());
      QCOMPARE(second.tryLock(), State::Held);
    }
    QFile left(lockPath());
    QVERIFY(left.open(QIODevice::WriteOnly) && left.write("4242\n") == 5);
    left.close();
    QVERIFY(!platform::instanceMayRun(lockPath()));
    QCOMPARE(platform::InstanceLock(lockPath()).tryLock(), State::Taken);
  }

  // A second name given to a held lock file, or taken away again, leaves
  // the file with its holder: the next start finds an instance running and
  // neither sets the file aside nor writes to it.
  void heldFileWithASecondNameStaysHeld() {
    platform::InstanceLock first(lockPath());
    QCOMPARE(first.tryLock(), State::Taken);
    const QByteArray lines = contentOf(lockPath());
    const QString other = path(u"other"_s);
    QCOMPARE(::link(QFile::encodeName(lockPath()).constData(), QFile::encodeName(other).constData()), 0);
    platform::InstanceLock second(lockPath());
    QCOMPARE(second.tryLock(), State::Held);
    QVERIFY(!QFileInfo::exists(lockPath() + u".bad"_s));
    QCOMPARE(contentOf(other), lines);
    QCOMPARE(contentOf(lockPath()), lines);

    QVERIFY(QFile::remove(other));
    QCOMPARE(second.tryLock(), State::Held);
    QCOMPARE(contentOf(lockPath()), lines);
  }

  // The system's reason goes with the failure, for the start to tell.
  void missingFolderFails() {
    platform::InstanceLock lock(path(u"gone/instance.lock"_s));
    QCOMPARE(lock.tryLock(), State::Failed);
    QCOMPARE(lock.errorText(), qt_error_string(ENOENT));
  }

  // A folder at the name that cannot be moved, as one is already set aside,
  // is said as such: the start reports the data folder.
  void folderThatCannotMoveIsReported() {
    QVERIFY(placeEntry(u"folder"_s, lockPath()));
    QVERIFY(placeEntry(u"folder"_s, lockPath() + u".bad"_s));
    platform::InstanceLock lock(lockPath());
    QCOMPARE(lock.tryLock(), State::NotAFile);
    QVERIFY(QFileInfo(lockPath()).isDir());
  }
};

DAVAD_TEST_MAIN(InstanceLockTest)
#include "tst_instancelock.moc"
