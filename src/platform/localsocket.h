#pragma once

#include <QString>

class QLocalSocket;

namespace davad::platform {

// Connects `socket` to the local server `name`, like connectToServer. On
// Windows the pipe is opened so that its server may learn who the client is
// but can never act as the client, and the socket takes the open pipe over:
// it is connected at once and emits `connected` from the event loop, or stays
// unconnected when the pipe could not be opened (waiting at most
// `busyWaitMs` while all of its instances are busy).
void connectToLocalServer(QLocalSocket& socket, const QString& name, int busyWaitMs);

}  // namespace davad::platform
