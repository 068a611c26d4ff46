#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace davad::test {

// Stand-in for the privileged service: a local server speaking one compact
// JSON object and a line feed per message. It answers each command with the
// events scripted for it (by default "hello" with a version and no cores,
// "start" with "started", "stop" with "stopped") and can also send any bytes:
// merged or split messages, garbage, a flood, or drop the pipe.
class FakeService : public QObject {
  Q_OBJECT

 public:
  // Listens on `name` (an absolute socket path, or a bare name in the
  // temporary folder).
  explicit FakeService(const QString& name, QObject* parent = nullptr);
  ~FakeService() override;

  bool isListening() const;
  bool hasClient() const { return m_client != nullptr; }

  // The events sent in reply to the command `cmd`; an empty list sends none.
  void setReplies(const QString& cmd, const QList<QJsonObject>& events);

  static QJsonObject helloEvent(bool ready = false, bool running = false, const QJsonObject& tag = {});
  static QJsonObject event(const QString& name);
  static QJsonObject failedEvent(const QString& error);
  static QJsonObject logEvent(const QString& source, const QString& text);
  static QByteArray frame(const QJsonObject& message);

  // Each event framed, all in one write.
  void send(const QList<QJsonObject>& events);
  void sendRaw(const QByteArray& bytes);
  // `bytes` bytes without a line feed.
  void flood(qint64 bytes);
  void dropClient();

  // Every line received from the current and earlier clients, in order.
  QList<QByteArray> lines() const { return m_lines; }
  QList<QJsonObject> commands() const;
  // The config of the first process in the second command: the start that
  // follows the greeting.
  QJsonObject startedConfig() const;

 Q_SIGNALS:
  void clientConnected();
  void commandReceived(const QJsonObject& command);
  void clientDisconnected();

 private:
  void onNewConnection();
  void onReadyRead();

  QLocalServer* m_server = nullptr;
  QLocalSocket* m_client = nullptr;
  QByteArray m_buffer;
  QList<QByteArray> m_lines;
  QHash<QString, QList<QJsonObject>> m_replies;
};

}  // namespace davad::test
