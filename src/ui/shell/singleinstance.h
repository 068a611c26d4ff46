#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running instance per data folder: it holds "instance.lock", names its
// local server in "instance.pipe", and a second start hands its request over
// that server ("quit\n", or "show\n" and the link to open) and ends.
namespace davad::ui {

// The largest request the running instance reads from one connection.
constexpr qsizetype kHandOverLimit = 65536;

// What one hand-over asks for.
struct HandOverRequest {
  bool quit = false;
  QString link;  // to open when not quitting; empty only shows the window
};

// The request in the bytes one connection sent (at most the limit): the
// command on the first line, the link on the second; nothing when empty.
std::optional<HandOverRequest> parseHandOver(const QByteArray& bytes);

// "VodevUVO.Gui." and 32 random lower-case hexadecimal digits.
QString newInstanceServerName();

// How one try of a hand-over ended.
enum class HandOverResult {
  Delivered,
  NoPipeFile,
  UnreadablePipeFile,  // no regular file, larger than a name, or no server name in it
  NoServer,            // nobody serves the name it holds
};

// The second start's side: sends the request to the server named in
// `pipeFile`, waiting at most 500 ms to connect and 500 ms to write, then
// up to 5 s for the instance to close the connection, which it does once it
// has the request: a busy instance's pipe, closed first, may lose it. The
// file is read only when it is a small regular file, so a pipe or a device
// there never holds the start up.
HandOverResult handOver(const QString& pipeFile, bool quit, const QString& link);

// The running instance's side. Each connection is acted on once: 30 ms after
// a line feed arrived, when the client disconnects, or 1 s after it was
// accepted, whichever comes first. The signals come on a later event-loop
// turn, after the socket handlers have returned.
class InstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit InstanceServer(QObject* parent = nullptr);

  // Writes a new server name to `pipeFile` (owner-only, replacing whatever
  // stands at the name, never writing through a link) and listens on it.
  // Failures are ignored: the instance then runs without hand-overs.
  void start(const QString& pipeFile);
  QString serverName() const;

 Q_SIGNALS:
  void quitRequested();
  // An empty link only shows the window.
  void showRequested(const QString& link);

 private:
  void acceptPending();
  void watch(QLocalSocket* socket);

  QLocalServer* m_server;
};

}  // namespace davad::ui
