#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <thread>

#include "damagedentry.h"
#include "filecontent.h"
#include "signallog.h"
#include "testmain.h"
#include "ui/shell/singleinstance.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

// What the server made of its connections, in order: "quit" or "show <link>".
class Requests : public SignalLog {
 public:
  explicit Requests(const InstanceServer& server) {
    watch(&server, &InstanceServer::quitRequested, u"quit"_s);
    watch(&server, &InstanceServer::showRequested, [](const QString& link) { return u"show "_s + link; });
  }
};

std::unique_ptr<QLocalSocket> connectTo(const InstanceServer& server) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(server.serverName());
  if (!socket->waitForConnected(kWaitMs))
    return nullptr;
  return socket;
}

// A client connected to `server` that has sent `bytes`; none when either failed.
std::unique_ptr<QLocalSocket> sendTo(const InstanceServer& server, const QByteArray& bytes) {
  auto socket = connectTo(server);
  if (!socket)
    return nullptr;
  socket->write(bytes);
  if (!socket->waitForBytesWritten(kWaitMs))
    return nullptr;
  return socket;
}

// The end of a hand-over run on a thread of its own, so that a hand-over
// that never returns fails its row and leaves the others to run.
struct HandOverRun {
  std::atomic<bool> done = false;
  HandOverResult result = HandOverResult::Delivered;
};

std::shared_ptr<HandOverRun> startHandOver(const QString& pipeFile, bool quit = false,
                                           const QString& link = QString()) {
  auto run = std::make_shared<HandOverRun>();
  std::thread([run, pipeFile, quit, link] {
    run->result = handOver(pipeFile, quit, link);
    run->done = true;
  }).detach();
  return run;
}

}  // namespace

Q_DECLARE_METATYPE(HandOverResult)

class SingleInstanceTest : public QObject {
  Q_OBJECT

  QString m_pipeFile;

 private Q_SLOTS:
  void init() {
    prepareEnvironment();
    m_pipeFile = dataPath(u"instance.pipe"_s);
  }

  void pipeFileNamesTheServerForItsOwnerOnly() {
    QFile stale(m_pipeFile);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(80, 'x'));
    stale.setPermissions(QFileDevice::Permissions(0x7777));
    stale.close();

    InstanceServer server;
    server.start(m_pipeFile);
    QFile file(m_pipeFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray name = file.readAll();
    QVERIFY2(
        QRegularExpression(u"^VodevUVO\\.Gui\\.[0-9a-f]{32}$"_s).match(QString::fromLatin1(name)).hasMatch(),
        name.constData());
    QCOMPARE(QString::fromLatin1(name), server.serverName());
    // Owner read and write; nothing for the group or others.
    QCOMPARE(file.permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    InstanceServer next;
    next.start(m_pipeFile);
    QVERIFY(next.serverName() != server.serverName());
  }

  // Whatever stands at the name is replaced, never written through: a link
  // to the store leaves the store as it was.
  void pipeFileReplacesWhatStandsThere_data() {
    QTest::addColumn<QString>("kind");
    for (const EntryKind& entry : damagedEntryKinds())
      // A pipe left at the name would hold the server's start for ever
      // before; the client's start rows cover it under a bound.
      if (entry.kind != u"pipe"_s)
        QTest::addRow("%s", entry.name) << entry.kind;
  }
  void pipeFileReplacesWhatStandsThere() {
    QFETCH(QString, kind);
    const QByteArray store = "the user's servers"_ba;
    QFile storeFile(dataPath(u"store.dat"_s));
    QVERIFY(storeFile.open(QIODevice::WriteOnly) && storeFile.write(store) == store.size());
    storeFile.close();
    QVERIFY(placeEntry(kind, m_pipeFile));

    InstanceServer server;
    server.start(m_pipeFile);
    QVERIFY(!QFileInfo(m_pipeFile).isSymLink());
    QCOMPARE(QString::fromLatin1(contentOf(m_pipeFile)), server.serverName());
    QCOMPARE(contentOf(dataPath(u"store.dat"_s)), store);
  }

  void requestsAreReadLineByLine_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("action");
    QTest::newRow("quit") << "quit\n"_ba << u"quit"_s;
    QTest::newRow("quit with spaces") << " quit \n"_ba << u"quit"_s;
    QTest::newRow("quit in capitals shows") << "QUIT\n"_ba << u"show "_s;
    QTest::newRow("any word shows") << "hello\n"_ba << u"show "_s;
    QTest::newRow("show without link") << "show\n"_ba << u"show "_s;
    QTest::newRow("show with empty link") << "show\n\n"_ba << u"show "_s;
    QTest::newRow("link trimmed, later lines ignored")
        << "show\n  davad://add/https://davad.example/s  \nquit\n"_ba
        << u"show davad://add/https://davad.example/s"_s;
    QTest::newRow("utf-8 link") << "show\nvless://id@host:443#Сервер"_ba
                                << u"show vless://id@host:443#Сервер"_s;
  }

  void requestsAreReadLineByLine() {
    QFETCH(QByteArray, sent);
    QFETCH(QString, action);
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    auto socket = sendTo(server, sent);
    QVERIFY(socket);
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries(), QStringList{action}, kWaitMs);
    // The server hangs up once it has acted, and never acts twice: once its
    // side of the connection is gone, with the timers that could act again,
    // a later request is acted on after anything the first could still do.
    QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QLocalSocket::UnconnectedState, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(server.findChildren<QLocalSocket*>().isEmpty(), kWaitMs);
    QVERIFY(sendTo(server, "quit\n"));
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries().size(), 2, kWaitMs);
    QCOMPARE(requests.entries(), (QStringList{action, u"quit"_s}));
  }

  void requestWithoutLineFeedWaitsForTheDeadline() {
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    QElapsedTimer clock;
    clock.start();
    auto socket = sendTo(server, "show");
    QVERIFY(socket);
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries(), QStringList{u"show "_s}, kWaitMs);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
  }

  // A hang-up acts on what was sent at once: with the deadline held, a
  // request that no line feed ends is still acted on.
  void disconnectActsAtOnce() {
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    auto socket = sendTo(server, "quit");
    QVERIFY(socket);
    QTRY_VERIFY_WITH_TIMEOUT(server.findChild<QTimer*>(u"handOverDeadline"_s), kWaitMs);
    server.findChild<QTimer*>(u"handOverDeadline"_s)->stop();
    socket->disconnectFromServer();
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries(), QStringList{u"quit"_s}, kWaitMs);
  }

  void longRequestIsCut() {
    InstanceServer server;
    server.start(m_pipeFile);
    QSignalSpy shown(&server, &InstanceServer::showRequested);
    auto socket = connectTo(server);
    QVERIFY(socket);
    socket->write("show\n" + QByteArray(100 * 1024, 'a'));
    QVERIFY(shown.wait(kWaitMs));
    QCOMPARE(shown.first().first().toString(), QString(kHandOverLimit - 5, u'a'));
  }

  void emptyConnectionDoesNothing() {
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    auto closed = connectTo(server);
    auto silent = connectTo(server);
    QVERIFY(closed && silent);
    closed->disconnectFromServer();
    // The silent one is dropped at the deadline.
    QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState, kWaitMs);
    QCOMPARE(requests.entries(), QStringList());
  }

  void clientsAtOnceAreHandledEachOnce() {
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    auto first = connectTo(server);
    auto second = connectTo(server);
    QVERIFY(first && second);
    second->write("show\nss://second");
    first->write("show\nss://first\n");
    QVERIFY(first->waitForBytesWritten(kWaitMs) && second->waitForBytesWritten(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries().size(), 2, kWaitMs);
    QCOMPARE(requests.entries(), (QStringList{u"show ss://first"_s, u"show ss://second"_s}));
  }

  void handOverSendsTheRequest_data() {
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("action");
    QTest::newRow("quit") << true << QString() << u"quit"_s;
    QTest::newRow("show") << false << QString() << u"show "_s;
    QTest::newRow("link") << false << u"davad://add/x"_s << u"show davad://add/x"_s;
  }

  void handOverSendsTheRequest() {
    QFETCH(bool, quit);
    QFETCH(QString, link);
    QFETCH(QString, action);
    InstanceServer server;
    server.start(m_pipeFile);
    Requests requests(server);
    const std::shared_ptr<HandOverRun> run = startHandOver(m_pipeFile, quit, link);
    QTRY_COMPARE_WITH_TIMEOUT(requests.entries(), QStringList{action}, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(run->done, kWaitMs);
    QCOMPARE(run->result, HandOverResult::Delivered);
  }

  // A busy instance reads late; the client stays until the instance closes
  // the connection, so that closing first cannot lose an unread request
  // (a Windows pipe may).
  void handOverStaysUntilTheInstanceHasTheRequest() {
    QLocalServer busy;
    QVERIFY(busy.listen(newInstanceServerName()));
    QVERIFY(placeEntry(busy.serverName(), m_pipeFile));
    const std::shared_ptr<HandOverRun> run = startHandOver(m_pipeFile, true);
    QVERIFY(busy.waitForNewConnection(kWaitMs));
    std::unique_ptr<QLocalSocket> socket(busy.nextPendingConnection());
    while (socket->bytesAvailable() < 5 && socket->waitForReadyRead(kWaitMs)) {
    }
    QCOMPARE(socket->readAll(), QByteArrayLiteral("quit\n"));
    QVERIFY(!socket->waitForDisconnected(200));
    QVERIFY(!run->done);
    socket->disconnectFromServer();
    QTRY_VERIFY_WITH_TIMEOUT(run->done, kWaitMs);
    QCOMPARE(run->result, HandOverResult::Delivered);
  }

  // Each way of finding nobody is told apart, and none holds the start:
  // the file is read only when it is a small regular file.
  void handOverWithoutAnInstanceGivesUp_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<HandOverResult>("result");
    const HandOverResult unreadable = HandOverResult::UnreadablePipeFile;
    QTest::newRow("no file") << u"none"_s << HandOverResult::NoPipeFile;
    QTest::newRow("blank file") << u"  \n"_s << unreadable;
    QTest::newRow("nobody listens") << u"VodevUVO.Gui.00000000000000000000000000000000"_s
                                    << HandOverResult::NoServer;
    QTest::newRow("a path for a name")
        << u"/tmp/VodevUVO.Gui.00000000000000000000000000000000"_s << unreadable;
    QTest::newRow("larger than a name") << QString(8192, u'a') << unreadable;
    for (const EntryKind& entry : damagedEntryKinds())
      QTest::addRow("%s", entry.name) << entry.kind << unreadable;
  }

  void handOverWithoutAnInstanceGivesUp() {
    QFETCH(QString, kind);
    QFETCH(HandOverResult, result);
    if (kind != u"none"_s)
      QVERIFY(placeEntry(kind, m_pipeFile));
    // The client's own waits are bounded; a hang fails this row alone.
    const std::shared_ptr<HandOverRun> run = startHandOver(m_pipeFile);
    QTRY_VERIFY_WITH_TIMEOUT(run->done, kWaitMs);
    QCOMPARE(run->result, result);
  }
};

DAVAD_UI_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
