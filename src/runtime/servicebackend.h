#pragma once

#include <QByteArray>

#include "runtime/backend.h"

class QLocalSocket;
class QTimer;

namespace davad {

namespace platform {
struct RefusedServer;
}

// The log line for a refused pipe server: which test it failed, and the
// process serving the pipe now when that is known.
QString refusedServerText(const platform::RefusedServer& server);

// Hands a connection's processes to the privileged service over its pipe.
// The pipe stays open for the whole run and is trusted only when its server
// runs as LocalSystem; the configurations go to the service only after the
// sanitiser, as the local backend runs them (rule-set files from `coreDir`).
//
// Every message, in both directions, is one compact JSON object and a line
// feed. Commands ("cmd"): "hello"; "start" with "processes" (objects with
// "core", "role", "config", "readyPort") and "tag"; "stop". Events
// ("event"): "hello" (with "ready", "running", "tag", "version", "cores"),
// "started", "stopped", "failed" ("error") and "log" ("source", "text").
class ServiceBackend : public Backend {
  Q_OBJECT

 public:
  explicit ServiceBackend(const QString& coreDir, QObject* parent = nullptr);

  void start(const QList<ProcSpec>& processes, const QJsonObject& tag) override;
  void stop() override;
  // Gives pending commands up to a second to leave, for the stop at exit.
  void flush();

  // The pipe is up, its server is trusted and the service has greeted us.
  bool available() const { return m_available; }
  // The service's last "hello" event, whole; empty while the pipe is down.
  QJsonObject hello() const { return m_hello; }

 Q_SIGNALS:
  void availabilityChanged();
  // The service still runs a connection started with this tag.
  void adopted(const QJsonObject& tag);

 private:
  void tryConnect();
  void onConnected();
  void onDisconnected();
  void onReadyRead();
  void handleEvent(const QJsonObject& event);
  void handleHello(const QJsonObject& event);
  void send(const QJsonObject& command);

  QLocalSocket* m_socket = nullptr;
  QTimer* m_reconnectTimer = nullptr;
  QString m_coreDir;
  QByteArray m_buffer;
  QJsonObject m_hello;
  bool m_available = false;
  bool m_warnedForeign = false;
};

}  // namespace davad
