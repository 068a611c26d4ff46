#include "platform/servicepipe.h"

#include <QLocalSocket>

#include "platform/os/pipe.h"

namespace davad::platform {

bool isServedBySystem(const QLocalSocket& socket) {
  if (socket.state() != QLocalSocket::ConnectedState)
    return false;
  return os::pipeServerIsSystem(static_cast<std::intptr_t>(socket.socketDescriptor()),
                                kServiceName.toStdWString());
}

}  // namespace davad::platform
