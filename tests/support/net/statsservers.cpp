#include "statsservers.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace davad::test {

namespace {

// Calls `onHead` with the request head once a connection has sent all of it.
template <typename OnHead>
void readRequestHeads(QTcpServer* server, QObject* context, OnHead onHead) {
  QObject::connect(server, &QTcpServer::newConnection, context, [server, context, onHead] {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, context, [socket, onHead] {
        QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
          socket->setProperty("head", buffer);
          return;
        }
        socket->setProperty("head", QByteArray());
        onHead(socket, buffer.left(end));
      });
    }
  });
}

QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

bool listenOnLoopback(QTcpServer* server) {
  const bool listening = server->listen(QHostAddress::LocalHost);
  if (!listening)
    qWarning("statistics server: cannot listen on 127.0.0.1: %s", qPrintable(server->errorString()));
  return listening;
}

}  // namespace

TrafficStreamServer::TrafficStreamServer(const QString& secret, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_secret(secret) {
  readRequestHeads(m_server, this,
                   [this](QTcpSocket* socket, const QByteArray& head) { onRequest(socket, head); });
  listenOnLoopback(m_server);
}

TrafficStreamServer::~TrafficStreamServer() = default;

quint16 TrafficStreamServer::port() const {
  return m_server->serverPort();
}

void TrafficStreamServer::onRequest(QTcpSocket* socket, const QByteArray& head) {
  const QByteArray authorization = headerValue(head, "Authorization");
  m_requestLines << head.left(head.indexOf('\r'));
  m_authorizations << authorization;
  if (!head.startsWith("GET /traffic ") || authorization != "Bearer " + m_secret.toUtf8()) {
    const QByteArray body = "{\"message\":\"Unauthorized\"}\n";
    socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    Q_EMIT refused();
    return;
  }
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  m_streams << socket;
  connect(socket, &QObject::destroyed, this, [this, socket] { m_streams.removeAll(socket); });
  Q_EMIT streamOpened();
}

void TrafficStreamServer::send(const QByteArray& bytes) {
  for (QTcpSocket* stream : std::as_const(m_streams))
    stream->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void TrafficStreamServer::dropStreams() {
  const QList<QTcpSocket*> streams = std::exchange(m_streams, {});
  // A finished body rather than a reset: on a reset Qt may send the request
  // again on the same reply, which is not the reopening under test.
  for (QTcpSocket* stream : streams) {
    stream->write("0\r\n\r\n");
    stream->disconnectFromHost();
  }
}

MetricsServer::MetricsServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
  setCounters(0, 0);
  readRequestHeads(m_server, this, [this](QTcpSocket* socket, const QByteArray&) { onRequest(socket); });
  listenOnLoopback(m_server);
}

MetricsServer::~MetricsServer() = default;

quint16 MetricsServer::port() const {
  return m_server->serverPort();
}

void MetricsServer::setCounters(qint64 up, qint64 down) {
  setBody(R"({"cmdline":["xray"],"stats":{"inbound":{"mixed-in":{"uplink":)" + QByteArray::number(up) +
          R"(,"downlink":)" + QByteArray::number(down) + "}}}}");
}

void MetricsServer::setBody(const QByteArray& body) {
  m_body = body;
}

void MetricsServer::onRequest(QTcpSocket* socket) {
  ++m_requestCount;
  Q_EMIT requestReceived();
  if (m_stalled) {
    connect(socket, &QTcpSocket::disconnected, this, &MetricsServer::requestDropped);
    return;
  }
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
  socket->disconnectFromHost();
}

}  // namespace davad::test
