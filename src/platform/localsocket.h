#pragma once

#include <QString>
#include <optional>

#include "platform/os/pipe.h"

class QLocalSocket;

namespace davad::platform {

// Whom connectToLocalServer accepts as the server.
enum class ServerCheck {
  Any,
  // Only a process running as LocalSystem (elsewhere: the stand-in's system user).
  System,
};

// A server that ServerCheck::System refused: which test it failed, and the
// process serving the pipe now when that is known (the number the system
// gives may belong to a creator that handed the pipe on and exited).
struct RefusedServer {
  os::PipeVerdict verdict = os::PipeVerdict::Unidentified;
  quint32 pid = 0;  // 0 when it is not known who serves the pipe now
  QString program;  // its full path; empty when it cannot be read
};

// Connects `socket` to the local server `name`, like connectToServer. The
// connection is opened by the system's own calls (on Windows so that its
// server may learn who the client is but can never act as the client) and
// checked there, before the socket could read a byte of it; only then does
// the socket take it over: it is connected at once and emits `connected` from
// the event loop. A refused server's connection is closed and returned; the
// socket then stays unconnected, as it does when nothing could be opened
// (waiting at most `busyWaitMs` while all of a pipe's instances are busy).
std::optional<RefusedServer> connectToLocalServer(QLocalSocket& socket, const QString& name, int busyWaitMs,
                                                  ServerCheck check);

}  // namespace davad::platform
