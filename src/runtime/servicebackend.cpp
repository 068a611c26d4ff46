#include "runtime/servicebackend.h"

#include <QJsonArray>
#include <QLocalSocket>
#include <QTimer>

#include "model/jsontext.h"
#include "platform/localsocket.h"
#include "platform/servicepipe.h"
#include "runtime/sanitizedprocesses.h"
#include "runtime/serviceevents.h"

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr int kReconnectIntervalMs = 2500;
constexpr qsizetype kMaxPendingBytes = 8 * 1024 * 1024;
constexpr int kFlushTimeoutMs = 1000;

QString pipeName() {
  const QString name = qEnvironmentVariable("DAVAD_SERVICE_PIPE");
  return name.isEmpty() ? platform::kServicePipeName : name;
}

QJsonObject processJson(const ProcSpec& process) {
  return {{u"core"_s, coreId(process.core)},
          {u"role"_s, process.role},
          {u"config"_s, process.config},
          {u"readyPort"_s, process.readyPort}};
}

QString refusalReason(os::PipeVerdict verdict) {
  switch (verdict) {
    case os::PipeVerdict::ForeignOwner:
      return u"владелец канала — не система"_s;
    case os::PipeVerdict::NotService:
      return u"канал обслуживает не процесс службы, работающей от имени системы"_s;
    case os::PipeVerdict::System:
    case os::PipeVerdict::Unidentified:
      break;
  }
  return u"система не назвала процесс, обслуживающий канал"_s;
}

}  // namespace

QString refusedServerText(const platform::RefusedServer& server) {
  QString why = refusalReason(server.verdict);
  if (server.pid != 0) {
    const QString process = u"процесс %1"_s.arg(server.pid);
    why += u"; сейчас его обслуживает "_s +
           (server.program.isEmpty() ? process : server.program + u", "_s + process);
  }
  return u"Канал службы Davad VPN открыт посторонней программой (%1) — подключение к нему отклонено, "
         u"служба считается недоступной"_s.arg(why);
}

ServiceBackend::ServiceBackend(const QString& coreDir, QObject* parent)
    : Backend(parent), m_coreDir(coreDir) {
  m_socket = new QLocalSocket(this);
  connect(m_socket, &QLocalSocket::connected, this, &ServiceBackend::onConnected);
  connect(m_socket, &QLocalSocket::readyRead, this, &ServiceBackend::onReadyRead);
  connect(m_socket, &QLocalSocket::disconnected, this, &ServiceBackend::onDisconnected);

  m_reconnectTimer = new QTimer(this);
  m_reconnectTimer->setObjectName(u"reconnectTimer"_s);
  m_reconnectTimer->setInterval(kReconnectIntervalMs);
  connect(m_reconnectTimer, &QTimer::timeout, this, &ServiceBackend::tryConnect);
  m_reconnectTimer->start();
  QMetaObject::invokeMethod(this, &ServiceBackend::tryConnect, Qt::QueuedConnection);
}

void ServiceBackend::start(const QList<ProcSpec>& processes, const QJsonObject& tag) {
  if (!m_available) {
    Q_EMIT failed(u"Служба Davad VPN недоступна"_s);
    return;
  }
  // The service runs with full rights: what it gets must be as clean as what
  // the client would run itself.
  QString error;
  const std::optional<QList<ProcSpec>> cleaned = sanitizedProcesses(processes, m_coreDir, &error);
  if (!cleaned) {
    Q_EMIT failed(error);
    return;
  }
  QJsonArray list;
  for (const ProcSpec& process : *cleaned)
    list.append(processJson(process));
  send({{u"cmd"_s, u"start"_s}, {u"processes"_s, list}, {u"tag"_s, tag}});
}

void ServiceBackend::stop() {
  if (!m_available) {
    Q_EMIT stopped();
    return;
  }
  send({{u"cmd"_s, u"stop"_s}});
}

void ServiceBackend::flush() {
  if (m_socket->state() == QLocalSocket::ConnectedState && m_socket->bytesToWrite() > 0)
    m_socket->waitForBytesWritten(kFlushTimeoutMs);
}

void ServiceBackend::tryConnect() {
  if (m_socket->state() != QLocalSocket::UnconnectedState)
    return;
  // The server is checked before the socket may read a byte from it.
  const std::optional<platform::RefusedServer> refused =
      platform::connectToLocalServer(*m_socket, pipeName(), 0, platform::ServerCheck::System);
  if (refused && !m_warnedForeign) {
    m_warnedForeign = true;
    Q_EMIT logLine(u"app"_s, refusedServerText(*refused));
  }
}

void ServiceBackend::onConnected() {
  m_warnedForeign = false;
  m_buffer.clear();
  send({{u"cmd"_s, u"hello"_s}});
}

void ServiceBackend::onDisconnected() {
  if (!m_available)
    return;
  m_available = false;
  m_hello = {};
  Q_EMIT availabilityChanged();
}

void ServiceBackend::onReadyRead() {
  const QByteArray chunk = m_socket->readAll();
  m_buffer += chunk;
  if (m_buffer.size() > kMaxPendingBytes) {
    m_buffer.clear();
    m_socket->abort();
    // In case the socket did not report the loss itself.
    onDisconnected();
    return;
  }
  // A long line arrives in many reads; only new bytes can complete it.
  if (!chunk.contains('\n'))
    return;
  // Each line leaves the buffer before it is acted on, so a receiver that
  // re-enters the event loop still sees every message once and in order.
  while (const std::optional<QJsonObject> event = takeServiceEvent(m_buffer))
    handleEvent(*event);
}

void ServiceBackend::handleEvent(const QJsonObject& event) {
  const QString name = event.value(u"event"_s).toString();
  if (name == u"hello"_s) {
    handleHello(event);
  } else if (name == u"started"_s) {
    Q_EMIT started();
  } else if (name == u"stopped"_s) {
    Q_EMIT stopped();
  } else if (name == u"failed"_s) {
    Q_EMIT failed(event.value(u"error"_s).toString());
  } else if (name == u"log"_s) {
    Q_EMIT logLine(event.value(u"source"_s).toString(), event.value(u"text"_s).toString());
  }
}

void ServiceBackend::handleHello(const QJsonObject& event) {
  m_hello = event;
  const bool ready = event.value(u"ready"_s).toBool();
  // Cores left running without a ready connection are stopped before anyone
  // learns that the service is available: a start sent from that signal must
  // not be followed by this stop.
  if (!ready && event.value(u"running"_s).toBool())
    send({{u"cmd"_s, u"stop"_s}});
  if (!m_available) {
    m_available = true;
    Q_EMIT availabilityChanged();
  }
  if (ready)
    Q_EMIT adopted(event.value(u"tag"_s).toObject());
}

void ServiceBackend::send(const QJsonObject& command) {
  if (m_socket->state() != QLocalSocket::ConnectedState)
    return;
  m_socket->write(jsonText(command) + '\n');
}

}  // namespace davad
