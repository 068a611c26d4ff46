#include "updatesite.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace davad::test {

namespace {

QByteArray readCertFile(const char* name) {
  QFile file(QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly))
    QTest::qFail("test certificate missing", __FILE__, __LINE__);
  return file.readAll();
}

}  // namespace

UpdateSite::UpdateSite(QObject* parent) : QObject(parent), m_server(new QSslServer(this)) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(certificate());
  config.setPrivateKey(QSslKey(readCertFile("updatesite-key.pem"), QSsl::Ec));
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  m_server->setSslConfiguration(config);
  connect(m_server, &QSslServer::pendingConnectionAvailable, this, &UpdateSite::accept);
  m_server->listen(QHostAddress::LocalHost, 0);
}

UpdateSite::~UpdateSite() = default;

void UpdateSite::trustCertificate() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificate(certificate());
  QSslConfiguration::setDefaultConfiguration(config);
}

QSslCertificate UpdateSite::certificate() {
  return QSslCertificate(readCertFile("updatesite-cert.pem"), QSsl::Pem);
}

bool UpdateSite::isListening() const {
  return m_server->isListening();
}

quint16 UpdateSite::port() const {
  return m_server->serverPort();
}

QString UpdateSite::url(const QString& path, const QString& host) const {
  return u"https://%1:%2%3"_s.arg(host).arg(port()).arg(path);
}

void UpdateSite::accept() {
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      m_buffers.remove(socket);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0)
      onReadyRead(socket);
  }
}

void UpdateSite::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = m_buffers[socket];
  buffer += socket->readAll();
  const std::optional<Request> request = takeHttpRequest(buffer);
  if (!request)
    return;
  m_requests.append(*request);
  answer(socket, *request);
}

void UpdateSite::answer(QTcpSocket* socket, const Request& request) {
  Response response = route(QString::fromUtf8(request.path));

  if (response.compressing && request.headers.value("accept-encoding").contains("deflate")) {
    response.body = qCompress(response.body).mid(4);  // a zlib stream without Qt's length prefix
    response.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
  }
  const qint64 length = response.contentLength >= 0 ? response.contentLength : response.body.size();
  QByteArray head = httpResponseHead(response.status, response.headers);
  if (response.chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  socket->write(head + "Connection: close\r\n\r\n");
  if (response.stall)
    return;
  if (response.stallAfter >= 0) {
    socket->write(response.body.left(response.stallAfter));
    return;
  }
  if (response.chunked)
    socket->write(QByteArray::number(response.body.size(), 16) + "\r\n" + response.body + "\r\n0\r\n\r\n");
  else
    socket->write(response.body);
  socket->disconnectFromHost();
}

}  // namespace davad::test
