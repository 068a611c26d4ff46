#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace davad::test {

// The client executable started as a child process with the test's own
// environment (data folder, stand-in root, service pipe, platform plugin).
class ClientProcess {
 public:
  explicit ClientProcess(const QString& program);
  ~ClientProcess();

  struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
  };

  // Runs the client to its end; a crash or a timeout gives exit code -1.
  Result run(const QStringList& arguments);

  // Starts the client in the background and waits until it is the running
  // instance: its lock is held and its hand-over server answers.
  bool startInstance(const QStringList& arguments = {});
  // The same in two steps, so that several clients start side by side.
  void start(const QStringList& arguments = {});
  bool waitUntilRunning();
  // Waits for the background client to end; its exit code, or -1.
  int waitForExit();
  QProcess& process() { return *m_process; }
  // What the background client printed so far.
  QByteArray output();

  void setEnvironment(const QProcessEnvironment& environment) { m_environment = environment; }

 private:
  QString m_program;
  QProcessEnvironment m_environment;
  std::unique_ptr<QProcess> m_process;
  QString m_dataDir;
  QString m_serverBefore;
  QByteArray m_output;
};

// Starts `program` as the running instance, asks it to quit with a second
// start and waits for its end; each step must end with 0.
void startAndQuit(const QString& program,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The server name in the data folder's "instance.pipe"; empty when none.
QString instanceServerName(const QString& dataDir);
// True when a local server of that name accepts connections.
bool instanceAnswers(const QString& serverName);

}  // namespace davad::test
