#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include "httprequest.h"
#include "httproutes.h"

class QSslServer;
class QTcpSocket;

namespace davad::test {

// One reply of the update site.
struct UpdateSiteResponse {
  int status = 200;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  qint64 contentLength = -1;  // announced length; -1 announces the body's own
  bool stall = false;         // send the headers, then nothing more
  bool chunked = false;       // send the body as one chunk, without announcing its length
  qsizetype stallAfter = -1;  // send only this many bytes of the body, then nothing more
  bool compressing = false;   // deflate the body for a client that accepts it
};

// A scripted HTTPS site on 127.0.0.1 with the committed test certificate,
// which is valid for "127.0.0.1" and "localhost".
class UpdateSite : public QObject, public HttpRoutes<UpdateSiteResponse> {
  Q_OBJECT

 public:
  using Response = UpdateSiteResponse;
  using Request = HttpRequest;

  explicit UpdateSite(QObject* parent = nullptr);
  ~UpdateSite() override;

  // Lets every TLS connection of this process trust the test certificate.
  static void trustCertificate();
  static QSslCertificate certificate();

  bool isListening() const;
  quint16 port() const;
  // "https://<host>:<port><path>"
  QString url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

  QList<Request> requests() const { return m_requests; }

 private:
  void accept();
  void onReadyRead(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const Request& request);

  QSslServer* m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
  QList<Request> m_requests;
};

}  // namespace davad::test
