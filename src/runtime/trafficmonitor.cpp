#include "runtime/trafficmonitor.h"

#include "runtime/trafficcounts.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <limits>

namespace davad {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxCount = std::numeric_limits<qint64>::max();
constexpr qsizetype kMaxStreamBuffer = 1024 * 1024;

// Counts are never negative; a sum past the largest count stays there.
qint64 addCounts(qint64 total, qint64 count) {
  return count > kMaxCount - total ? kMaxCount : total + count;
}

QUrl statsUrl(int port, const QString& path) {
  return QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path));
}

}  // namespace

TrafficMonitor::TrafficMonitor(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_tick(new QTimer(this)) {
  // The system proxy may point at the client's own port.
  m_manager->setProxy(QNetworkProxy::NoProxy);
  m_tick->setObjectName(u"trafficTick"_s);
  m_tick->setInterval(1000);
  connect(m_tick, &QTimer::timeout, this, &TrafficMonitor::onTick);
}

TrafficMonitor::~TrafficMonitor() = default;

void TrafficMonitor::startClash(int port, const QString& secret) {
  stop();
  m_port = port;
  m_mode = Mode::Clash;
  m_secret = secret;
  openClashStream();
  m_tick->start();
}

void TrafficMonitor::startXray(int port) {
  stop();
  m_mode = Mode::Xray;
  m_port = port;
  m_tick->start();
}

void TrafficMonitor::stop() {
  m_mode = Mode::Off;
  m_tick->stop();
  // Disconnected before the abort, so nothing they still deliver arrives here.
  for (QNetworkReply* reply : {m_stream, m_poll.data()}) {
    if (!reply)
      continue;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  m_stream = nullptr;
  m_poll.clear();
  m_buffer.clear();
  m_totalUp = m_totalDown = 0;
  m_lastUp = m_lastDown = -1;
}

void TrafficMonitor::onTick() {
  if (m_mode == Mode::Xray)
    pollXray();
  else if (m_mode == Mode::Clash && !m_stream)
    openClashStream();
}

void TrafficMonitor::openClashStream() {
  QNetworkRequest request(statsUrl(m_port, u"/traffic"_s));
  request.setRawHeader("Authorization", "Bearer " + m_secret.toUtf8());
  QNetworkReply* reply = m_manager->get(request);
  m_stream = reply;
  m_buffer.clear();
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readStream(reply); });
  // An error ends the stream like a normal end; the next tick opens a new one.
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (m_stream == reply)
      m_stream = nullptr;
    reply->deleteLater();
  });
}

void TrafficMonitor::readStream(QNetworkReply* reply) {
  if (reply != m_stream)
    return;
  // A refusal (a wrong secret) carries a JSON error object, not traffic.
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
    reply->readAll();
    return;
  }
  m_buffer += reply->readAll();
  if (m_buffer.size() > kMaxStreamBuffer) {
    m_buffer.clear();
    return;
  }
  for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
    const std::optional<TrafficCounts> counts = clashTrafficLine(m_buffer.left(end));
    m_buffer.remove(0, end + 1);
    if (!counts)
      continue;
    m_totalUp = addCounts(m_totalUp, counts->up);
    m_totalDown = addCounts(m_totalDown, counts->down);
    Q_EMIT sample(counts->up, counts->down, m_totalUp, m_totalDown);
  }
}

void TrafficMonitor::pollXray() {
  if (m_poll)
    return;
  QNetworkRequest request(statsUrl(m_port, u"/debug/vars"_s));
  request.setTransferTimeout(900);
  QNetworkReply* reply = m_manager->get(request);
  m_poll = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { readPoll(reply); });
}

void TrafficMonitor::readPoll(QNetworkReply* reply) {
  if (m_poll == reply)
    m_poll.clear();
  reply->deleteLater();
  if (m_mode != Mode::Xray || reply->error() != QNetworkReply::NoError)
    return;
  // A body that is not JSON at all counts as a failed poll: read as counters
  // of 0 it would drop the totals and make the next sample a spike.
  const std::optional<TrafficCounts> counters = xrayInboundCounters(reply->readAll());
  if (!counters)
    return;
  const qint64 up = counters->up;
  const qint64 down = counters->down;
  // No previous poll, or a counter that went back (a core restart): 0.
  const qint64 upDelta = m_lastUp < 0 || up < m_lastUp ? 0 : up - m_lastUp;
  const qint64 downDelta = m_lastDown < 0 || down < m_lastDown ? 0 : down - m_lastDown;
  m_totalUp = m_lastUp = up;
  m_totalDown = m_lastDown = down;
  Q_EMIT sample(upDelta, downDelta, up, down);
}

}  // namespace davad
