#include "socks5relay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace davad::test {

namespace {

// Where a client connection stands in the exchange.
enum class Stage { Greeting, Login, Request, Waiting, Relaying };

const char* const kStage = "socksStage";
const char* const kBuffer = "socksBuffer";

Stage stageOf(QTcpSocket* socket) {
  return static_cast<Stage>(socket->property(kStage).toInt());
}

void setStage(QTcpSocket* socket, Stage stage) {
  socket->setProperty(kStage, static_cast<int>(stage));
}

quint8 byteAt(const QByteArray& bytes, qsizetype i) {
  return static_cast<quint8>(bytes.at(i));
}

QByteArray reply(quint8 code) {
  return QByteArray("\x05", 1) + char(code) + QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
}

}  // namespace

Socks5Relay::Socks5Relay(QObject* parent) : Socks5Relay(QString(), QString(), parent) {}

Socks5Relay::Socks5Relay(const QString& user, const QString& password, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_user(user), m_password(password) {
  connect(m_server, &QTcpServer::newConnection, this, &Socks5Relay::accept);
  if (!m_server->listen(QHostAddress::LocalHost, 0))
    qWarning("SOCKS5 relay: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

Socks5Relay::~Socks5Relay() = default;

bool Socks5Relay::isListening() const {
  return m_server->isListening();
}

quint16 Socks5Relay::port() const {
  return m_server->serverPort();
}

bool Socks5Relay::moveTo(quint16 port) {
  m_server->close();
  return m_server->listen(QHostAddress::LocalHost, port);
}

void Socks5Relay::close() {
  m_server->close();
}

void Socks5Relay::accept() {
  while (QTcpSocket* client = m_server->nextPendingConnection()) {
    setStage(client, Stage::Greeting);
    connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
  }
}

void Socks5Relay::onReadyRead(QTcpSocket* client) {
  if (stageOf(client) == Stage::Relaying)
    return;  // the relay's own handler forwards the bytes
  QByteArray buffer = client->property(kBuffer).toByteArray() + client->readAll();
  handshake(client, buffer);
  client->setProperty(kBuffer, buffer);
}

// Consumes the complete messages at the front of `buffer`.
void Socks5Relay::handshake(QTcpSocket* client, QByteArray& buffer) {
  const bool withLogin = !m_user.isEmpty();
  if (stageOf(client) == Stage::Greeting) {
    if (buffer.size() < 2 || buffer.size() < 2 + byteAt(buffer, 1))
      return;
    const bool socks5 = byteAt(buffer, 0) == 5;
    const QByteArray methods = buffer.mid(2, byteAt(buffer, 1));
    buffer.remove(0, 2 + methods.size());
    const char wanted = withLogin ? '\x02' : '\x00';
    if (!socks5 || !methods.contains(wanted)) {
      client->write(QByteArray("\x05\xFF", 2));
      client->disconnectFromHost();
      return;
    }
    client->write(QByteArray("\x05", 1) + wanted);
    setStage(client, withLogin ? Stage::Login : Stage::Request);
  }
  if (stageOf(client) == Stage::Login) {
    if (buffer.size() < 2)
      return;
    const int userLength = byteAt(buffer, 1);
    if (buffer.size() < 3 + userLength)
      return;
    const int passwordLength = byteAt(buffer, 2 + userLength);
    if (buffer.size() < 3 + userLength + passwordLength)
      return;
    const QString user = QString::fromUtf8(buffer.mid(2, userLength));
    const QString password = QString::fromUtf8(buffer.mid(3 + userLength, passwordLength));
    buffer.remove(0, 3 + userLength + passwordLength);
    if (user != m_user || password != m_password) {
      m_refusedLogins << user + u':' + password;
      client->write(QByteArray("\x01\x01", 2));
      client->disconnectFromHost();
      return;
    }
    client->write(QByteArray("\x01\x00", 2));
    setStage(client, Stage::Request);
  }
  if (stageOf(client) != Stage::Request || buffer.size() < 5)
    return;
  QString host;
  qsizetype portAt = 0;
  switch (byteAt(buffer, 3)) {
    case 1:
      portAt = 8;
      if (buffer.size() >= portAt + 2)
        host = QHostAddress(qFromBigEndian<quint32>(buffer.constData() + 4)).toString();
      break;
    case 3:
      portAt = 5 + byteAt(buffer, 4);
      host = QString::fromUtf8(buffer.mid(5, byteAt(buffer, 4)));
      break;
    case 4:
      portAt = 20;
      if (buffer.size() >= portAt + 2)
        host = QHostAddress(reinterpret_cast<const quint8*>(buffer.constData() + 4)).toString();
      break;
    default:
      client->write(reply(8));
      client->disconnectFromHost();
      return;
  }
  if (buffer.size() < portAt + 2)
    return;
  const quint16 port = qFromBigEndian<quint16>(buffer.constData() + portAt);
  const bool isConnect = byteAt(buffer, 1) == 1;
  buffer.remove(0, portAt + 2);
  if (!isConnect) {
    client->write(reply(7));
    client->disconnectFromHost();
    return;
  }
  const QString target = u"%1:%2"_s.arg(host).arg(port);
  m_targets << target;
  Q_EMIT targetRequested(target);
  setStage(client, Stage::Waiting);
  openTarget(client, host, port);
}

void Socks5Relay::openTarget(QTcpSocket* client, const QString& host, quint16 port) {
  auto* upstream = new QTcpSocket(client);
  connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
    client->write(reply(0));
    setStage(client, Stage::Relaying);
    // Bytes the client sent right after its request go on first.
    upstream->write(client->property(kBuffer).toByteArray() + client->readAll());
    client->setProperty(kBuffer, QByteArray());
    connect(client, &QTcpSocket::readyRead, upstream,
            [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
  });
  connect(upstream, &QTcpSocket::errorOccurred, client, [client] {
    if (stageOf(client) != Stage::Waiting)
      return;
    client->write(reply(5));
    client->disconnectFromHost();
  });
  if (m_divertPort != 0)
    upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), m_divertPort);
  else
    upstream->connectToHost(host, port);
}

}  // namespace davad::test
