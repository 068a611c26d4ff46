#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "clientprocess.h"
#include "damagedentry.h"
#include "testmain.h"
#include "uitestmain.h"

using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kNoAnswer = u"Davad VPN уже запущен, но не отвечает: "_s.toUtf8();

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool removeEntry(const QString& path) {
  const QFileInfo entry(path);
  if (entry.isDir() && !entry.isSymLink())
    return QDir(path).removeRecursively();
  return !(entry.exists() || entry.isSymLink()) || QFile::remove(path);
}

}  // namespace

// The client started on a data folder whose "instance.lock" or
// "instance.pipe" is damaged, and a second start beside a running instance
// that cannot be reached: each start runs, or says why it does not.
class InstanceFilesTest : public QObject {
  Q_OBJECT

  static ClientProcess client() { return ClientProcess(QStringLiteral(DAVAD_CLIENT_EXE)); }

  // Starts the client and asks it to quit; the store it leaves behind.
  static QByteArray storeOfOneRun() {
    ClientProcess first = client();
    if (!first.startInstance() || client().run({u"--quit"_s}).exitCode != 0 || first.waitForExit() != 0)
      return {};
    return contentOf(dataPath(u"store.dat"_s));
  }

  // An instance starts over `kind` at `entry`, takes a second start's
  // request and quits when asked, and its store stays as it was.
  static void verifyStartsOver(const QString& entry, const QString& kind) {
    const QByteArray store = storeOfOneRun();
    QVERIFY(!store.isEmpty());
    QVERIFY(removeEntry(dataPath(entry)));
    QVERIFY(placeEntry(kind, dataPath(entry)));
    ClientProcess started = client();
    QVERIFY(started.startInstance());
    QCOMPARE(client().run({}).exitCode, 0);
    QCOMPARE(contentOf(dataPath(u"store.dat"_s)), store);
    QVERIFY(!QFileInfo::exists(dataPath(u"store.dat.bad"_s)));
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(started.waitForExit(), 0);
  }

 private Q_SLOTS:
  void init() { prepareEnvironment(); }

  // No lock file's content or kind holds every start up: the system's lock
  // went with whoever held it, and what is no file is moved aside.
  void damagedLockIsTakenOver_data() { addKindRows(damagedEntryKinds()); }
  void damagedLockIsTakenOver() {
    QFETCH(QString, kind);
    verifyStartsOver(u"instance.lock"_s, kind);
  }

  // The hand-over file is replaced, never written through or waited on.
  void damagedPipeFileIsReplaced_data() { addKindRows(damagedEntryKinds()); }
  void damagedPipeFileIsReplaced() {
    QFETCH(QString, kind);
    verifyStartsOver(u"instance.pipe"_s, kind);
  }

  // An instance that holds the lock but takes no request is said to be there
  // and silent, once a starting one would have answered; the start fails
  // instead of doing nothing.
  void silentInstanceIsReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    // Every kind of unreadable file takes one road; the hand-over's own rows
    // go through them all.
    QTest::addRow("no hand-over file") << u"none"_s << QStringList();
    QTest::addRow("nobody serves the name")
        << u"VodevUVO.Gui.00000000000000000000000000000000"_s << QStringList();
    QTest::addRow("empty") << QString() << QStringList();
    QTest::addRow("folder") << u"folder"_s << QStringList();
    QTest::addRow("pipe") << u"pipe"_s << QStringList();
    QTest::addRow("link to an endless device") << u"/dev/zero"_s << QStringList();
    QTest::addRow("quit, link to an endless device") << u"/dev/zero"_s << QStringList{u"--quit"_s};
  }
  void silentInstanceIsReported() {
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    ClientProcess first = client();
    QVERIFY(first.startInstance());
    const QString pipeFile = dataPath(u"instance.pipe"_s);
    const QByteArray name = contentOf(pipeFile);
    QVERIFY(QFile::remove(pipeFile));
    if (kind != u"none"_s)
      QVERIFY(placeEntry(kind, pipeFile));

    const ClientProcess::Result result = client().run(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(kNoAnswer), result.err.constData());
    QCOMPARE(first.process().state(), QProcess::Running);

    // Named again, the instance answers.
    QVERIFY(removeEntry(pipeFile));
    QFile file(pipeFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name) == name.size());
    file.close();
    QCOMPARE(client().run({u"--quit"_s}).exitCode, 0);
    QCOMPARE(first.waitForExit(), 0);
  }
};

DAVAD_UI_TEST_MAIN(InstanceFilesTest)
#include "tst_instancefiles.moc"
