#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace davad::test {

// The sing-box Clash API "/traffic" stream on 127.0.0.1. A request with
// "Authorization: Bearer <secret>" gets a chunked 200 reply that stays open
// for send(); any other gets 401 with the core's JSON error and is closed.
class TrafficStreamServer : public QObject {
  Q_OBJECT

 public:
  explicit TrafficStreamServer(const QString& secret, QObject* parent = nullptr);
  ~TrafficStreamServer() override;

  quint16 port() const;
  // The request line and "Authorization" value of each request, in order.
  QList<QByteArray> requestLines() const { return m_requestLines; }
  QList<QByteArray> authorizations() const { return m_authorizations; }

  // `bytes` as one chunk on every open stream.
  void send(const QByteArray& bytes);
  // Ends every open stream: its last chunk, then the connection closes.
  void dropStreams();

 Q_SIGNALS:
  void streamOpened();
  void refused();

 private:
  void onRequest(QTcpSocket* socket, const QByteArray& head);

  QTcpServer* m_server = nullptr;
  QString m_secret;
  QList<QTcpSocket*> m_streams;
  QList<QByteArray> m_requestLines;
  QList<QByteArray> m_authorizations;
};

// The Xray metrics page "/debug/vars" on 127.0.0.1, one reply per connection.
class MetricsServer : public QObject {
  Q_OBJECT

 public:
  explicit MetricsServer(QObject* parent = nullptr);
  ~MetricsServer() override;

  quint16 port() const;
  int requestCount() const { return m_requestCount; }

  // The counters of the local mixed inbound in the next replies.
  void setCounters(qint64 up, qint64 down);
  // Any body in the next replies.
  void setBody(const QByteArray& body);
  // While stalled, requests get no answer until the client gives up.
  void setStalled(bool stalled) { m_stalled = stalled; }

 Q_SIGNALS:
  void requestReceived();
  // A stalled request whose client closed the connection.
  void requestDropped();

 private:
  void onRequest(QTcpSocket* socket);

  QTcpServer* m_server = nullptr;
  QByteArray m_body;
  bool m_stalled = false;
  int m_requestCount = 0;
};

}  // namespace davad::test
