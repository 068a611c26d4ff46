#include "fakecore_proxy.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonFor(int status) {
  switch (status) {
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 407:
      return "Proxy Authentication Required";
    default:
      return "Status";
  }
}

// One proxied connection: the CONNECT request in plain text, then the tunnelled
// request inside TLS.
class Tunnel : public QObject {
 public:
  Tunnel(QSslSocket* socket, const QJsonObject& step, const QJsonObject& script)
      : QObject(socket), m_socket(socket), m_step(step), m_script(script) {
    connect(socket, &QSslSocket::readyRead, this, &Tunnel::onRead);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  }

 private:
  void onRead() {
    m_buffer += m_socket->readAll();
    if (!m_buffer.contains("\r\n\r\n"))
      return;
    const QByteArray head = m_buffer;
    m_buffer.clear();
    if (!m_tunnelOpen)
      openTunnel(head);
    else if (!m_answered)
      answer();
  }

  void openTunnel(const QByteArray& head) {
    const QString fail = m_step.value(u"fail"_s).toString();
    if (!head.startsWith("CONNECT ") || fail == u"close"_s) {
      m_socket->abort();
      return;
    }
    if (fail == u"silent"_s)
      return;
    if (fail == u"auth"_s) {
      m_socket->write(
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"fake\"\r\n"
          "Content-Length: 0\r\nConnection: close\r\n\r\n");
      m_socket->disconnectFromHost();
      return;
    }
    m_socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    if (fail == u"tls"_s) {
      m_socket->write("HTTP/1.1 400 Bad Request\r\n\r\n");
      m_socket->disconnectFromHost();
      return;
    }
    m_tunnelOpen = true;
    m_socket->setLocalCertificate(QSslCertificate(readFile(m_script.value(u"cert"_s).toString()), QSsl::Pem));
    m_socket->setPrivateKey(QSslKey(readFile(m_script.value(u"key"_s).toString()), QSsl::Ec));
    m_socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket->startServerEncryption();
  }

  void answer() {
    m_answered = true;
    QTimer::singleShot(m_step.value(u"delayMs"_s).toInt(0), this, [this] {
      const int status = m_step.value(u"status"_s).toInt(204);
      QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\n";
      if (m_step.contains(u"location"_s))
        reply += "Location: " + m_step.value(u"location"_s).toString().toUtf8() + "\r\n";
      reply += "Content-Length: 0\r\nConnection: close\r\n\r\n";
      m_socket->write(reply);
      m_socket->disconnectFromHost();
    });
  }

  QSslSocket* m_socket;
  QJsonObject m_step;
  QJsonObject m_script;
  QByteArray m_buffer;
  bool m_tunnelOpen = false;
  bool m_answered = false;
};

}  // namespace

ProxyServer::ProxyServer(const QJsonObject& script)
    : m_script(script), m_steps(script.value(u"steps"_s).toArray()) {}

QJsonObject ProxyServer::nextStep() {
  if (m_steps.isEmpty())
    return {};
  const QJsonObject step = m_steps.at(std::min(m_next, m_steps.size() - 1)).toObject();
  ++m_next;
  return step;
}

void ProxyServer::incomingConnection(qintptr descriptor) {
  if (m_script.isEmpty()) {
    QTcpServer::incomingConnection(descriptor);
    return;
  }
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  new Tunnel(socket, nextStep(), m_script);
}
