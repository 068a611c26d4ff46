#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/os/pipe.h"
#include "platform/os/simcontrol.h"
#include "platform/servicepipe.h"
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

  void serverIdentityIsItsUserId() {
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    os::sim::setSystemUid(getuid());
    QVERIFY(os::pipeServerIsSystem(ends[0], L"VodevUVOService"));
    os::sim::setSystemUid(getuid() + 1);
    QVERIFY(!os::pipeServerIsSystem(ends[0], L"VodevUVOService"));
    close(ends[0]);
    close(ends[1]);
    QVERIFY(!os::pipeServerIsSystem(-1, L"VodevUVOService"));
  }

  void onlyAConnectedSocketCanBeTrusted() {
    os::sim::setSystemUid(getuid());
    QLocalSocket socket;
    QVERIFY(!platform::isServedBySystem(socket));

    QLocalServer server;
    QVERIFY(server.listen(m_root.filePath(u"pipe"_s)));
    socket.connectToServer(server.fullServerName());
    QVERIFY(socket.waitForConnected(5000));
    QVERIFY(platform::isServedBySystem(socket));
  }
};

DAVAD_TEST_MAIN(Pipe)
#include "tst_pipe.moc"
