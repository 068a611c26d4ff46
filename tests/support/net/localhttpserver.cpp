#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace davad::test {

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
  connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
  if (!m_server->listen(QHostAddress::LocalHost, 0))
    qWarning("local HTTP server: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::isListening() const {
  return m_server->isListening();
}

quint16 LocalHttpServer::port() const {
  return m_server->serverPort();
}

QString LocalHttpServer::url(const QString& path, const QString& host) const {
  return u"http://%1:%2%3"_s.arg(host).arg(port()).arg(path);
}

void LocalHttpServer::enqueue(const QString& path, const Response& response) {
  m_queued[path].enqueue(response);
}

void LocalHttpServer::accept() {
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

LocalHttpServer::Response LocalHttpServer::responseFor(const QString& path) {
  QQueue<Response>& queued = m_queued[path];
  if (!queued.isEmpty())
    return queued.dequeue();
  return route(path);
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
  const std::optional<Request> parsed = takeHttpRequest(buffer);
  socket->setProperty("head", buffer);
  if (!parsed)
    return;
  const Request request = *parsed;
  m_requests.append(request);
  const QString path = QString::fromUtf8(request.path.split('?').first());
  const Response response = responseFor(path);
  Q_EMIT requestReceived();

  if (response.delayMs <= 0) {
    answer(socket, request, response);
    return;
  }
  auto* delay = new QTimer(socket);
  delay->setObjectName(u"httpReplyDelay"_s);
  delay->setSingleShot(true);
  delay->setTimerType(Qt::PreciseTimer);
  connect(delay, &QTimer::timeout, socket,
          [socket, request, response] { answer(socket, request, response); });
  delay->start(response.delayMs);
}

void LocalHttpServer::answer(QTcpSocket* socket, const Request& request, const Response& response) {
  QByteArray head = httpResponseHead(response.status, response.headers);
  head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head);
  if (response.stall)
    return;
  if (request.method != "HEAD")
    socket->write(response.body);
  socket->disconnectFromHost();
}

}  // namespace davad::test
