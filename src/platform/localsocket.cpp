#include "platform/localsocket.h"

#include <QDir>
#include <QLocalSocket>

#include "platform/os/apps.h"
#include "platform/os/pipe.h"
#include "platform/servicepipe.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

// The system's own address of the server: Windows names a pipe below
// "\\.\pipe\", other systems a socket file (a bare name in the temporary
// folder, as the toolkit places it).
std::wstring systemName(const QString& name) {
#ifdef Q_OS_WIN
  const QString prefix = uR"(\\.\pipe\)"_s;
  return (name.startsWith(prefix) ? name.mid(prefix.size()) : name).toStdWString();
#else
  return (name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name).toStdWString();
#endif
}

}  // namespace

std::optional<RefusedServer> connectToLocalServer(QLocalSocket& socket, const QString& name, int busyWaitMs,
                                                  ServerCheck check) {
  const std::wstring trusted = check == ServerCheck::System ? kServiceName.toStdWString() : std::wstring();
  const os::PipeOpen open =
      os::openPipeClient(systemName(name), static_cast<std::uint32_t>(busyWaitMs), trusted);
  if (open.refused) {
    RefusedServer refused{open.refused->verdict, 0, {}};
    if (open.refused->serving && open.refused->pid != 0) {
      refused.pid = open.refused->pid;
      refused.program = QString::fromStdWString(os::imagePath(refused.pid).value_or(std::wstring()));
    }
    return refused;
  }
  if (open.handle == 0)
    return std::nullopt;
  socket.setSocketDescriptor(static_cast<qintptr>(open.handle), QLocalSocket::ConnectedState,
                             QIODevice::ReadWrite);
  // Taking a descriptor over does not announce the connection by itself.
  QMetaObject::invokeMethod(&socket, "connected", Qt::QueuedConnection);
  return std::nullopt;
}

}  // namespace davad::platform
