#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "clientprocess.h"
#include "damagedentry.h"
#include "filecontent.h"
#include "testmain.h"
#include "uitestmain.h"

using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kNoAnswer = u"Davad VPN уже запущен, но не отвечает: "_s.toUtf8();

bool removeEntry(const QString& path) {
  const QFileInfo entry(path);
  if (entry.isDir() && !entry.isSymLink())
    return QDir(path).removeRecursively();
  return !(entry.exists() || entry.isSymLink()) || QFile::remove(path);
}

}  // namespace

// A second start beside a running instance that cannot be reached says so
// and fails. Damaged entries of the data folder are tried in
// tst_datafolder.
class SilentInstanceTest : public QObject {
  Q_OBJECT

  static ClientProcess client() { return ClientProcess(QStringLiteral(DAVAD_CLIENT_EXE)); }

  // Runs a client that gives up on a silent instance after half a second
  // rather than five; the others keep the whole wait, and with it their retries.
  static ClientProcess::Result runImpatient(const QStringList& arguments) {
    ClientProcess impatient = client();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DAVAD_ANSWER_WAIT_MS"_s, u"500"_s);
    impatient.setEnvironment(environment);
    return impatient.run(arguments);
  }

 private Q_SLOTS:
  void init() { prepareEnvironment(); }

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

    const ClientProcess::Result result = runImpatient(arguments);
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

DAVAD_UI_TEST_MAIN(SilentInstanceTest)
#include "tst_silentinstance.moc"
