#include "platform/childprocess.h"

#include <QCoreApplication>
#include <QProcess>

#include "platform/os/process.h"

namespace davad::platform {

void tieToClient([[maybe_unused]] QProcess& process) {
#ifdef Q_OS_UNIX
  const qint64 client = QCoreApplication::applicationPid();
  process.setChildProcessModifier([client] { os::dieWithParent(client); });
#endif
}

}  // namespace davad::platform
