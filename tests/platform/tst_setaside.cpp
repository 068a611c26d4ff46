#include <qplatformdefs.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/setaside.h"
#include "testmain.h"

using davad::platform::setAside;
using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& written = {}) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.flush();
  if (written.isValid())
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SetAsideTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Files beside the store before and after; "older" is the ".bad" already
  // there, written at 2026-01-02 03:04:05 UTC.
  void generations_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("olderAs");
    QTest::addRow("first failure") << QStringList{} << QStringList{u"store.dat.bad"_s} << QString();
    QTest::addRow("older kept with its time")
        << QStringList{u"store.dat.bad"_s}
        << QStringList{u"store.dat.bad"_s, u"store.dat.bad-20260102-030405"_s}
        << u"store.dat.bad-20260102-030405"_s;
    QTest::addRow("time taken: the next free second")
        << QStringList{u"store.dat.bad"_s, u"store.dat.bad-20260102-030405"_s}
        << QStringList{u"store.dat.bad"_s, u"store.dat.bad-20260102-030405"_s,
                       u"store.dat.bad-20260102-030406"_s}
        << u"store.dat.bad-20260102-030406"_s;
    QTest::addRow("five kept: the oldest and the four newest")
        << QStringList{u"store.dat.bad"_s,
                       u"store.dat.bad-20250101-000000"_s,
                       u"store.dat.bad-20250201-000000"_s,
                       u"store.dat.bad-20250301-000000"_s,
                       u"store.dat.bad-20250401-000000"_s,
                       u"store.dat.bad-20250501-000000"_s,
                       u"store.dat.bad-x"_s}
        << QStringList{u"store.dat.bad"_s,
                       u"store.dat.bad-20250101-000000"_s,
                       u"store.dat.bad-20250301-000000"_s,
                       u"store.dat.bad-20250401-000000"_s,
                       u"store.dat.bad-20250501-000000"_s,
                       u"store.dat.bad-20260102-030405"_s,
                       u"store.dat.bad-x"_s}
        << u"store.dat.bad-20260102-030405"_s;
  }
  void generations() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, olderAs);
    QTemporaryDir dir;
    const QString store = dir.filePath(u"store.dat"_s);
    writeFile(store, "unreadable");
    for (const QString& name : before)
      writeFile(dir.filePath(name), name.toUtf8(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));

    QCOMPARE(setAside(store), dir.filePath(u"store.dat.bad"_s));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), after);
    QCOMPARE(readFile(dir.filePath(u"store.dat.bad"_s)), "unreadable");
    if (!olderAs.isEmpty())
      QCOMPARE(readFile(dir.filePath(olderAs)), "store.dat.bad");
  }

  // Only entries move: a pipe is never read, wherever it ends up.
  void pipeMovesAsItIs() {
    QTemporaryDir dir;
    const QString store = dir.filePath(u"store.dat"_s);
    QCOMPARE(mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    writeFile(dir.filePath(u"store.dat.bad"_s), "older");
    QCOMPARE(setAside(store), dir.filePath(u"store.dat.bad"_s));
    QT_STATBUF info;
    QCOMPARE(QT_LSTAT(QFile::encodeName(store + u".bad"_s).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
  }

  // A folder in the way: the file stays where it is, even one that a copy
  // would read without end.
  void blockedFileStays_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addRow("file") << false;
    QTest::addRow("pipe") << true;
  }
  void blockedFileStays() {
    QFETCH(bool, pipe);
    QTemporaryDir dir;
    const QString store = dir.filePath(u"store.dat"_s);
    if (pipe)
      QCOMPARE(mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    else
      writeFile(store, "unreadable");
    QVERIFY(QDir(dir.path()).mkpath(u"store.dat.bad/held"_s));
    QCOMPARE(setAside(store), QString());
    QVERIFY(QFileInfo(store).exists());
    if (!pipe)
      QCOMPARE(readFile(store), "unreadable");
    QVERIFY(QFileInfo(dir.filePath(u"store.dat.bad/held"_s)).isDir());
  }
};

DAVAD_TEST_MAIN(SetAsideTest)
#include "tst_setaside.moc"
