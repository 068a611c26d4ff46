#include "platform/localsocket.h"

#include <QLocalSocket>

#ifdef Q_OS_WIN
#include "platform/os/pipe.h"
#endif

using namespace Qt::StringLiterals;

namespace davad::platform {

#ifdef Q_OS_WIN

void connectToLocalServer(QLocalSocket& socket, const QString& name, int busyWaitMs) {
  const QString prefix = uR"(\\.\pipe\)"_s;
  const QString pipe = name.startsWith(prefix) ? name.mid(prefix.size()) : name;
  const os::PipeOpen open = os::openPipeClient(pipe.toStdWString(), static_cast<std::uint32_t>(busyWaitMs));
  if (open.handle == 0)
    return;
  socket.setSocketDescriptor(open.handle, QLocalSocket::ConnectedState, QIODevice::ReadWrite);
  // Taking a descriptor over does not announce the connection by itself.
  QMetaObject::invokeMethod(&socket, "connected", Qt::QueuedConnection);
}

#else

void connectToLocalServer(QLocalSocket& socket, const QString& name, int) {
  socket.connectToServer(name, QIODevice::ReadWrite);
}

#endif

}  // namespace davad::platform
