#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QString>

#include "httprequest.h"
#include "httproutes.h"

class QTcpServer;
class QTcpSocket;

namespace davad::test {

// One reply of the local HTTP site.
struct LocalHttpResponse {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  int delayMs = 0;     // wait this long before answering
  bool stall = false;  // send the headers with the body's length, then nothing more
};

// A scripted plain-HTTP site on 127.0.0.1, one reply per connection. Each
// path has a fixed reply; replies queued for a path are used first, once each.
class LocalHttpServer : public QObject, public HttpRoutes<LocalHttpResponse> {
  Q_OBJECT

 public:
  using Response = LocalHttpResponse;
  using Request = HttpRequest;

  explicit LocalHttpServer(QObject* parent = nullptr);
  ~LocalHttpServer() override;

  bool isListening() const;
  quint16 port() const;
  // "http://<host>:<port><path>"
  QString url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

  // A reply for the next request of `path` only.
  void enqueue(const QString& path, const Response& response);

  QList<Request> requests() const { return m_requests; }

 Q_SIGNALS:
  void requestReceived();

 private:
  void accept();
  void onReadyRead(QTcpSocket* socket);
  Response responseFor(const QString& path);
  static void answer(QTcpSocket* socket, const Request& request, const Response& response);

  QTcpServer* m_server;
  QHash<QString, QQueue<Response>> m_queued;
  QList<Request> m_requests;
};

}  // namespace davad::test
