#include "clientprocess.h"

#include <QDir>
#include <QLocalSocket>
#include <QtTest>

#include "platform/regularfile.h"
#include "waits.h"

namespace davad::test {

ClientProcess::ClientProcess(const QString& program)
    : m_program(program), m_environment(QProcessEnvironment::systemEnvironment()) {}

ClientProcess::~ClientProcess() {
  if (m_process && m_process->state() != QProcess::NotRunning) {
    m_process->kill();
    m_process->waitForFinished(kWaitMs);
  }
}

ClientProcess::Result ClientProcess::run(const QStringList& arguments) {
  QProcess process;
  process.setProcessEnvironment(m_environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(m_program, arguments);
  if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished(kWaitMs);
    return {-1, process.readAllStandardOutput(), process.readAllStandardError()};
  }
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

bool ClientProcess::startInstance(const QStringList& arguments) {
  start(arguments);
  return waitUntilRunning();
}

void ClientProcess::start(const QStringList& arguments) {
  // Without a data folder of its own the client keeps its files in the
  // per-user one, under XDG_DATA_HOME here.
  m_dataDir = m_environment.contains(QStringLiteral("DAVAD_DATA_DIR"))
                  ? m_environment.value(QStringLiteral("DAVAD_DATA_DIR"))
                  : m_environment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/VodevUVO");
  m_serverBefore = instanceServerName(m_dataDir);
  m_process = std::make_unique<QProcess>();
  m_process->setProcessEnvironment(m_environment);
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(m_program, arguments);
}

bool ClientProcess::waitUntilRunning() {
  if (!m_process->waitForStarted(kWaitMs))
    return false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kWaitMs) {
    if (m_process->state() == QProcess::NotRunning)
      return false;
    const QString name = instanceServerName(m_dataDir);
    if (!name.isEmpty() && name != m_serverBefore && instanceAnswers(name))
      return true;
    QTest::qWait(20);
  }
  return false;
}

int ClientProcess::waitForExit() {
  if (!m_process || !m_process->waitForFinished(kWaitMs) || m_process->exitStatus() != QProcess::NormalExit)
    return -1;
  return m_process->exitCode();
}

QByteArray ClientProcess::output() {
  if (m_process)
    m_output += m_process->readAllStandardOutput();
  return m_output;
}

void startAndQuit(const QString& program, const QProcessEnvironment& environment) {
  ClientProcess started(program);
  started.setEnvironment(environment);
  QVERIFY(started.startInstance());
  ClientProcess quit(program);
  quit.setEnvironment(environment);
  QCOMPARE(quit.run({QStringLiteral("--quit")}).exitCode, 0);
  QCOMPARE(started.waitForExit(), 0);
}

QString instanceServerName(const QString& dataDir) {
  // A test may have left a pipe or a device there.
  const std::optional<QByteArray> name =
      platform::readRegularFile(QDir(dataDir).filePath(QStringLiteral("instance.pipe")), 4096);
  return name ? QString::fromLatin1(*name).trimmed() : QString();
}

bool instanceAnswers(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(500))
    return false;
  // A silent connection does nothing at the other end.
  socket.disconnectFromServer();
  return true;
}

}  // namespace davad::test
