#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace davad::ui {
class Shell;
}

namespace davad::test {

// For a test that runs the whole client in its own process (qMain) and checks
// the outcome after the client's main has returned: the running instance's
// shell, steps that drive it from inside its event loop as a user would, and
// what they reached.

// The shell of the client running in this process; null before it exists.
ui::Shell* runningShell();

struct DriveOutcome {
  QStringList failures;
  QStringList reached;
};

// Runs each step when its condition holds, polling; when a step waits longer
// than kWaitMs it notes why in the outcome and ends the client's event loop
// with 2.
class ShellDriver : public QObject {
 public:
  struct Step {
    QString name;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  ShellDriver(DriveOutcome* outcome, QObject* parent);
  void run(QList<Step> steps);

 private:
  void poll();

  DriveOutcome* m_outcome;
  QTimer m_poll;
  QElapsedTimer m_clock;
  QList<Step> m_steps;
  bool m_busy = false;
};

// Runs `drive` once the client's QApplication has started its event loop in
// this process; the QCoreApplication of the checks afterwards and the
// hand-over children's are left alone. For Q_COREAPP_STARTUP_FUNCTION.
void whenClientStarted(void (*drive)());

// Runs the client's main in this process, as a first start on the test's
// data folder with fake cores, the program placed beside them and the
// one-time service question already answered; `prepare` may add to the
// folder first. The client's exit code, or 1 when preparing failed.
int runClientHere(char** argv, const std::function<bool()>& prepare = {});

// What every run that ended as asked must show: each of `steps` reached,
// exit code 0, the instance lock released and the system proxy put back.
void verifyEndedCleanly(const DriveOutcome& outcome, int steps, int exitCode);

}  // namespace davad::test
