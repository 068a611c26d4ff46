#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "runtime/delaysamples.h"
#include "runtime/procspec.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace davad {

class CoreRunner;

// Measures server latency without touching the active connection: each server
// gets a short-lived probe core of its own on a free local port, and timed
// HEAD requests go through it as an HTTP proxy. Several probes run at once in
// a fixed pool of slots.
class DelayTester : public QObject {
  Q_OBJECT

 public:
  // Builds the probe core of a server, its local proxy inbound on `port`;
  // nothing (or an exception) when the server is unknown or cannot run.
  using ProbeFactory = std::function<std::optional<ProcSpec>(const QString& id, int port)>;

  struct PoolSize {
    int concurrency = 0;  // slots used for runs of fewer than 12 servers
    int slotCount = 0;
  };
  static PoolSize poolSize(int hardwareThreads);

  DelayTester(const QString& coreDir, const QString& workDir, ProbeFactory probeFactory,
              QObject* parent = nullptr);
  ~DelayTester() override;

  void enqueue(const QStringList& ids);
  // Stops every probe and forgets the queue; nothing is reported afterwards.
  void cancel();
  // Servers are queued or being probed.
  bool busy() const { return m_running > 0 || !m_queue.isEmpty(); }

  // Names the interface probe configurations are bound to, read once per run.
  std::function<QString()> interfaceProvider;

 Q_SIGNALS:
  // Latency in ms (at least 1), or -1 when the server could not be measured.
  void result(const QString& id, int ms);
  void idle();

 private:
  struct Slot : DelaySamples {
    CoreRunner* runner = nullptr;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* deadline = nullptr;
    QElapsedTimer elapsed;
    QString id;
    int port = 0;
    bool active = false;
    quint64 job = 0;  // tells a job's events from those of an earlier one
  };

  void pump();
  void startJob(int index, const QString& id);
  void request(int index);
  void finish(int index, int ms);
  void release(Slot& slot);
  void onStarted(int index);
  void onFailed(int index);
  void onReply(int index, quint64 job, QNetworkReply* reply);
  bool isCurrent(int index, quint64 job) const;

  QString m_coreDir;
  QString m_workDir;
  ProbeFactory m_probeFactory;
  QString m_bindInterface;
  QList<Slot> m_probeSlots;
  QStringList m_queue;
  QSet<QString> m_queued;  // the ids in m_queue, to tell a queued one at once
  int m_running = 0;
  int m_concurrency = 0;
  bool m_pumping = false;
  quint64 m_jobs = 0;
  quint64 m_cancels = 0;
};

}  // namespace davad
