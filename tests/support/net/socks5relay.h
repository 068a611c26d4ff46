#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace davad::test {

// A SOCKS5 proxy on 127.0.0.1 that serves CONNECT only. Without credentials
// it accepts clients without login; with them it demands exactly that login.
// Every requested target is recorded; the relay connects to it, or to
// 127.0.0.1 and the diverted port when one is set (stand-in public hosts).
class Socks5Relay : public QObject {
  Q_OBJECT

 public:
  explicit Socks5Relay(QObject* parent = nullptr);
  Socks5Relay(const QString& user, const QString& password, QObject* parent = nullptr);
  ~Socks5Relay() override;

  bool isListening() const;
  quint16 port() const;
  // Listens on `port` from now on; false when it cannot.
  bool moveTo(quint16 port);
  // Stops listening; relays already open go on.
  void close();

  // Sends every connection to 127.0.0.1:port instead of its target; 0 ends that.
  void divertTo(quint16 port) { m_divertPort = port; }

  // "host:port" of each CONNECT, in order, as the client named it.
  QStringList targets() const { return m_targets; }
  // Logins refused, in order, as "user:password".
  QStringList refusedLogins() const { return m_refusedLogins; }

 Q_SIGNALS:
  void targetRequested(const QString& target);

 private:
  void accept();
  void onReadyRead(QTcpSocket* client);
  void handshake(QTcpSocket* client, QByteArray& buffer);
  void openTarget(QTcpSocket* client, const QString& host, quint16 port);

  QTcpServer* m_server;
  QString m_user;
  QString m_password;
  quint16 m_divertPort = 0;
  QStringList m_targets;
  QStringList m_refusedLogins;
};

}  // namespace davad::test
