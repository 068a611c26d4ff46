#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include "platform/localsocket.h"
#include "platform/os/pipe.h"
#include "platform/os/simcontrol.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class Pipe : public QObject {
  Q_OBJECT
  // The stand-in root the test registration assigned.
  const QDir m_root{qEnvironmentVariable("DAVAD_SIM_ROOT")};

 private Q_SLOTS:
  void initTestCase() { QVERIFY(!qEnvironmentVariableIsEmpty("DAVAD_SIM_ROOT") && m_root.exists()); }

  void systemUidDefaultsToRoot() {
    QCOMPARE(os::sim::systemUid(), 0u);
    os::sim::setSystemUid(1234);
    QCOMPARE(os::sim::systemUid(), 1234u);
  }

  // The stand-in judges the peer by its user; its number is that of the
  // socket's creator, which nothing vouches for.
  void serverIdentityIsItsUserId() {
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const auto pid = static_cast<std::uint32_t>(getpid());
    os::sim::setSystemUid(getuid());
    os::PipeServer server = os::identifyPipeServer(ends[0], L"VodevUVOService");
    QCOMPARE(server.pid, pid);
    QCOMPARE(server.verdict, os::PipeVerdict::System);
    os::sim::setSystemUid(getuid() + 1);
    server = os::identifyPipeServer(ends[0], L"VodevUVOService");
    QCOMPARE(server.pid, pid);
    QCOMPARE(server.verdict, os::PipeVerdict::NotService);
    QVERIFY(!server.serving);
    close(ends[0]);
    close(ends[1]);
    QCOMPARE(os::identifyPipeServer(-1, L"VodevUVOService").verdict, os::PipeVerdict::Unidentified);
  }

  // The server is judged on the raw connection: a refused one never reaches
  // the socket and says which test it failed, an accepted one is announced
  // from the event loop.
  void onlyACheckedServerReachesTheSocket() {
    QLocalServer server;
    QVERIFY(server.listen(m_root.filePath(u"pipe"_s)));
    os::sim::setProcessTable({{static_cast<std::uint32_t>(getpid()), L"squat.exe", L"C:\\squat.exe", L""}});

    os::sim::setSystemUid(getuid() + 1);
    QLocalSocket socket;
    std::optional<platform::RefusedServer> refused =
        platform::connectToLocalServer(socket, server.fullServerName(), 0, platform::ServerCheck::System);
    QVERIFY(refused);
    QCOMPARE(refused->verdict, os::PipeVerdict::NotService);
    // The creator's number may be stale: no process is blamed.
    QCOMPARE(refused->pid, 0u);
    QVERIFY(refused->program.isEmpty());
    QCOMPARE(socket.state(), QLocalSocket::UnconnectedState);

    refused = platform::connectToLocalServer(socket, server.fullServerName(), 0, platform::ServerCheck::Any);
    QVERIFY(!refused);
    QCOMPARE(socket.state(), QLocalSocket::ConnectedState);
    socket.abort();

    os::sim::setSystemUid(getuid());
    QSignalSpy connected(&socket, &QLocalSocket::connected);
    QVERIFY(
        !platform::connectToLocalServer(socket, server.fullServerName(), 0, platform::ServerCheck::System));
    QCOMPARE(socket.state(), QLocalSocket::ConnectedState);
    QCOMPARE(connected.count(), 0);
    QVERIFY(connected.wait(5000));

    QLocalSocket missing;
    QVERIFY(!platform::connectToLocalServer(missing, m_root.filePath(u"none"_s), 0,
                                            platform::ServerCheck::System));
    QCOMPARE(missing.state(), QLocalSocket::UnconnectedState);
  }
};

DAVAD_TEST_MAIN(Pipe)
#include "tst_pipe.moc"
