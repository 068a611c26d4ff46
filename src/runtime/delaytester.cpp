#include "runtime/delaytester.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/corerunner.h"
#include "runtime/probe.h"
#include "runtime/testhooks_p.h"
#include "sanitize/sanitize.h"

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr int kStartTimeoutMs = 8000;
constexpr int kDeadlineMs = 22000;
constexpr int kMaxSlots = 8;
// Runs of this many servers and more use every slot.
constexpr qsizetype kLargeRun = 12;
constexpr int kPortTries = 32;

Q_GLOBAL_STATIC(QUrl, g_probeUrl)
int g_threadsOverride = 0;

QUrl probeUrl() {
  return g_probeUrl->isEmpty() ? QUrl(u"https://www.gstatic.com/generate_204"_s) : *g_probeUrl;
}

// A loopback port the system calls free and no busy slot uses. Listeners on
// ports that are in use stay open until the end, so that the next try gets
// another one.
std::optional<int> freePort(const QList<int>& inUse) {
  std::vector<std::unique_ptr<QTcpServer>> held;
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress::LocalHost, 0))
      return std::nullopt;
    const int port = listener->serverPort();
    if (port != 0 && !inUse.contains(port))
      return port;
    held.push_back(std::move(listener));
  }
  return std::nullopt;
}

}  // namespace

void testhooks::setDelayProbeUrl(const QUrl& url) {
  *g_probeUrl = url;
}

void testhooks::setDelayTesterThreads(int threads) {
  g_threadsOverride = threads;
}

DelayTester::PoolSize DelayTester::poolSize(int hardwareThreads) {
  const int concurrency = hardwareThreads <= 3 ? 2 : std::min(hardwareThreads / 2, 4);
  return {concurrency, std::min(std::max(hardwareThreads, concurrency), kMaxSlots)};
}

DelayTester::DelayTester(const QString& coreDir, const QString& workDir, ProbeFactory probeFactory,
                         QObject* parent)
    : QObject(parent), m_coreDir(coreDir), m_workDir(workDir), m_probeFactory(std::move(probeFactory)) {
  const PoolSize pool = poolSize(g_threadsOverride > 0 ? g_threadsOverride : QThread::idealThreadCount());
  m_concurrency = pool.concurrency;
  m_probeSlots.resize(pool.slotCount);
  for (int i = 0; i < pool.slotCount; ++i) {
    Slot& slot = m_probeSlots[i];
    CoreRunner::Options options;
    options.coreDir = m_coreDir;
    options.workDir = QDir(m_workDir).filePath(u"probe-%1"_s.arg(i));
    // The shared folder above the slot's is checked as well.
    options.baseDir = QFileInfo(m_workDir).absolutePath();
    options.startTimeoutMs = kStartTimeoutMs;
    options.verifyCores = false;
    // Each probe gets a port that is free at its start, so no wait for the
    // killed core of the one before: that wait would hold the window.
    options.waitForKilled = false;
    slot.runner = new CoreRunner(options, this);
    slot.deadline = new QTimer(this);
    slot.deadline->setObjectName(u"probeDeadline"_s);
    slot.deadline->setSingleShot(true);
    slot.deadline->setInterval(kDeadlineMs);
    connect(slot.runner, &CoreRunner::started, this, [this, i] { onStarted(i); });
    connect(slot.runner, &CoreRunner::failed, this, [this, i] { onFailed(i); });
    connect(slot.deadline, &QTimer::timeout, this, [this, i] {
      if (m_probeSlots[i].active)
        finish(i, m_probeSlots[i].best);
    });
  }
}

DelayTester::~DelayTester() {
  cancel();
}

void DelayTester::enqueue(const QStringList& ids) {
  if (m_running == 0 && m_queue.isEmpty())
    m_bindInterface = interfaceProvider ? interfaceProvider() : QString();
  for (const QString& id : ids) {
    const bool busy = std::any_of(m_probeSlots.cbegin(), m_probeSlots.cend(),
                                  [&id](const Slot& slot) { return slot.active && slot.id == id; });
    if (!busy && !m_queued.contains(id)) {
      m_queue.append(id);
      m_queued.insert(id);
    }
  }
  pump();
}

void DelayTester::cancel() {
  ++m_cancels;
  m_queue.clear();
  m_queued.clear();
  for (Slot& slot : m_probeSlots) {
    if (slot.active)
      release(slot);
  }
  m_running = 0;
}

void DelayTester::pump() {
  if (m_pumping)
    return;
  m_pumping = true;
  const quint64 cancels = m_cancels;
  const qsizetype slotCount = m_probeSlots.size();
  const qsizetype limit =
      m_running + m_queue.size() >= kLargeRun ? slotCount : std::min<qsizetype>(m_concurrency, slotCount);
  for (qsizetype i = 0; i < limit && !m_queue.isEmpty(); ++i) {
    while (!m_probeSlots[i].active && !m_queue.isEmpty()) {
      const QString id = m_queue.takeFirst();
      m_queued.remove(id);
      startJob(static_cast<int>(i), id);
    }
  }
  m_pumping = false;
  // A listener that cancelled ended this run; the cancel reports nothing.
  if (cancels == m_cancels && m_running == 0 && m_queue.isEmpty())
    Q_EMIT idle();
}

void DelayTester::startJob(int index, const QString& id) {
  QList<int> inUse;
  for (const Slot& slot : std::as_const(m_probeSlots)) {
    if (slot.active)
      inUse.append(slot.port);
  }
  const std::optional<int> port = freePort(inUse);
  if (!port) {
    Q_EMIT result(id, -1);
    return;
  }
  std::optional<ProcSpec> process;
  try {
    if (m_probeFactory)
      process = m_probeFactory(id, *port);
  } catch (...) {
    // A profile the generator refuses is a server that cannot be measured.
    process.reset();
  }
  QString error;
  if (!process || !sanitizeConfig(process->core, process->config, m_coreDir, &error, nullptr)) {
    Q_EMIT result(id, -1);
    return;
  }
  probe::bindToInterface(process->core, process->config, m_bindInterface);
  process->readyPort = *port;

  Slot& slot = m_probeSlots[index];
  slot.active = true;
  slot.id = id;
  slot.port = *port;
  static_cast<DelaySamples&>(slot) = DelaySamples();
  slot.job = ++m_jobs;
  ++m_running;
  slot.deadline->start(kDeadlineMs);
  slot.runner->start({*process});
}

bool DelayTester::isCurrent(int index, quint64 job) const {
  const Slot& slot = m_probeSlots[index];
  return slot.active && slot.job == job;
}

// The runner's signals are taken on a later turn, never inside startJob.
void DelayTester::onStarted(int index) {
  const quint64 job = m_probeSlots[index].job;
  QTimer::singleShot(0, this, [this, index, job] {
    if (isCurrent(index, job) && !m_probeSlots[index].reply)
      request(index);
  });
}

void DelayTester::onFailed(int index) {
  const quint64 job = m_probeSlots[index].job;
  QTimer::singleShot(0, this, [this, index, job] {
    if (isCurrent(index, job))
      finish(index, -1);
  });
}

void DelayTester::request(int index) {
  Slot& slot = m_probeSlots[index];
  if (!slot.manager) {
    slot.manager = new QNetworkAccessManager(this);
    slot.manager->setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, static_cast<quint16>(slot.port)));
  }
  QNetworkRequest request(probeUrl());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(requestTimeoutMs(slot));
  slot.elapsed.start();
  QNetworkReply* reply = slot.manager->head(request);
  slot.reply = reply;
  const quint64 job = slot.job;
  connect(reply, &QNetworkReply::finished, this, [this, index, job, reply] { onReply(index, job, reply); });
}

void DelayTester::onReply(int index, quint64 job, QNetworkReply* reply) {
  Slot& slot = m_probeSlots[index];
  if (!isCurrent(index, job) || slot.reply != reply)
    return;
  const qint64 elapsedMs = slot.elapsed.elapsed();
  slot.reply = nullptr;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool success = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399;
  const DelayStep step = takeReply(slot, success, elapsedMs);
  switch (step.kind) {
    case DelayStep::Finish:
      finish(index, step.ms);
      break;
    case DelayStep::Retry:
      // A fresh manager, so the retry does not reuse a broken connection.
      slot.manager->deleteLater();
      slot.manager = nullptr;
      request(index);
      break;
    case DelayStep::Request:
      request(index);
      break;
  }
}

void DelayTester::finish(int index, int ms) {
  Slot& slot = m_probeSlots[index];
  if (!slot.active)
    return;
  const QString id = slot.id;
  release(slot);
  --m_running;
  const quint64 cancels = m_cancels;
  Q_EMIT result(id, ms);
  if (cancels == m_cancels)
    pump();
}

void DelayTester::release(Slot& slot) {
  slot.active = false;
  slot.id.clear();
  slot.deadline->stop();
  if (QNetworkReply* reply = std::exchange(slot.reply, nullptr)) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  if (QNetworkAccessManager* manager = std::exchange(slot.manager, nullptr))
    manager->deleteLater();
  slot.runner->stop();
}

}  // namespace davad
