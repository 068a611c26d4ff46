#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

#include "platform/os/process.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;

using davad::test::kWaitMs;

class Process : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void listenerBelongsToItsOwnProcess() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const int port = server.serverPort();
    const qint64 self = QCoreApplication::applicationPid();
    QVERIFY(os::ownsIpv4Listener(self, port));
    QVERIFY(!os::ownsIpv4Listener(self, port == 65535 ? 65534 : port + 1));
    QVERIFY(!os::ownsIpv4Listener(1, port));
    server.close();
    QVERIFY(!os::ownsIpv4Listener(self, port));
  }

  void ipv6OnlyListenerIsNotSeen() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHostIPv6))
      QSKIP("no IPv6 loopback here");
    QVERIFY(!os::ownsIpv4Listener(QCoreApplication::applicationPid(), server.serverPort()));
  }

  // Closed connections crowd the kernel's table; connections accepted on the
  // port are no listener once the listener itself is closed.
  void listenerIsToldFromConnectionsOnItsPort() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const int port = server.serverPort();
    const qint64 self = QCoreApplication::applicationPid();
    std::vector<std::unique_ptr<QTcpSocket>> kept;
    const auto connectOnce = [&](bool keep) {
      QTcpSocket client;
      client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
      if (!client.waitForConnected(kWaitMs) || !server.waitForNewConnection(kWaitMs))
        return false;
      std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
      if (keep) {
        kept.push_back(std::move(accepted));
        return true;
      }
      client.close();
      accepted->close();
      return true;
    };
    for (int i = 0; i < 300; ++i)
      QVERIFY(connectOnce(false));
    QVERIFY(os::ownsIpv4Listener(self, port));
    for (int i = 0; i < 3; ++i)
      QVERIFY(connectOnce(true));
    server.close();
    QVERIFY(!os::ownsIpv4Listener(self, port));
  }

  void closingTheJobKillsItsMembers() {
    QProcess child;
    child.start(u"sleep"_s, {u"30"_s});
    QVERIFY(child.waitForStarted());
    const os::JobHandle job = os::createKillOnCloseJob();
    QVERIFY(job != 0);
    QVERIFY(os::addToJob(job, child.processId()));
    os::closeJob(job);
    QVERIFY(child.waitForFinished(kWaitMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  }

  void jobDropsMembersThatEnded() {
    const auto openDescriptors = [] {
      return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const os::JobHandle job = os::createKillOnCloseJob();
    const qsizetype before = openDescriptors();
    for (int round = 0; round < 4; ++round) {
      QProcess child;
      child.start(u"cat"_s, {});
      QVERIFY(child.waitForStarted());
      QVERIFY(os::addToJob(job, child.processId()));
      child.closeWriteChannel();
      QVERIFY(child.waitForFinished(kWaitMs));
    }
    QVERIFY(openDescriptors() <= before + 1);
    os::closeJob(job);
  }

  void jobOfEndedProcessClosesQuietly() {
    QProcess child;
    child.start(u"true"_s, {});
    QVERIFY(child.waitForFinished(kWaitMs));
    const os::JobHandle job = os::createKillOnCloseJob();
    QVERIFY(!os::addToJob(job, child.processId()));
    os::closeJob(job);
    QVERIFY(!os::addToJob(0, QCoreApplication::applicationPid()));
  }
};

DAVAD_TEST_MAIN(Process)
#include "tst_process.moc"
