#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "model/corekind.h"
#include "platform/os/process.h"
#include "runtime/procspec.h"

#include <atomic>

class QProcess;
class QTimer;

namespace davad {

// Text of a failure to create the TUN interface; the controller retries it.
extern const QString kTunInterfaceError;
bool isTunInterfaceError(const QString& text);

// Starts a chain of core processes one after another, each once the previous
// one listens on its ready port, and stops them together. The cores run
// inside a job that kills them when the client ends.
class CoreRunner : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QString coreDir;  // executables and data files; also XRAY_LOCATION_ASSET
    QString workDir;  // receives the configuration files
    int startTimeoutMs = 45000;
    bool verifyCores = false;
    // The folder workDir lies below (the data folder), taken as it is; the
    // folders between are the runner's own and must be real folders, not
    // links. Empty: workDir's parent.
    QString baseDir = {};
    // Whether stopping waits (up to 3 s) for the killed cores to end, so that
    // their ports are free once it returns. Without, a killed core's end is
    // taken on a later turn of the event loop.
    bool waitForKilled = true;
  };

  enum State : int { Idle = 0, Starting = 1, Running = 2 };

  explicit CoreRunner(const Options& options, QObject* parent = nullptr);
  ~CoreRunner() override;

  void start(const QList<ProcSpec>& processes);
  void stop();
  State state() const { return m_state; }

  static QString corePath(const QString& coreDir, CoreKind core);
  // The version the core prints for "version", or "" (blocks up to about
  // 9 s). Raising `cancel` from another thread ends the wait within a moment,
  // the core killed, with "".
  static QString coreVersion(const QString& coreDir, CoreKind core, bool verify,
                             const std::atomic<bool>* cancel = nullptr);

 Q_SIGNALS:
  void started();
  void failed(const QString& error);
  void stopped();
  void logLine(const QString& source, const QString& text);

 private:
  struct Proc {
    ProcSpec launch;
    QProcess* process = nullptr;
    QString configPath;
    QByteArray output;
    QStringList tail;
  };

  void startNext();
  void probeReady();
  void onOutput(int index);
  bool isCurrentProcess(int index, const QProcess* process) const;
  void onFinished(int index, int exitCode);
  void onStartFailure(int index);
  QString describeExit(const Proc& proc, int exitCode) const;
  void fail(const QString& error);
  // A start that launches nothing: logged like any failure.
  void refuseStart(const QString& error);
  void cleanup();
  bool writeConfig(Proc& proc);
  QString baseDir() const;

  Options m_options;
  State m_state = Idle;
  QList<Proc> m_procs;
  int m_current = -1;
  QTimer* m_probeTimer = nullptr;
  qint64 m_startedAt = 0;
  os::JobHandle m_job = 0;
};

}  // namespace davad
