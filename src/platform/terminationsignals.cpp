#include "platform/terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/os/termination.h"

namespace davad {

void quitOnTerminationSignals(QCoreApplication& app, std::function<void()> quit) {
  const int fd = os::terminationRequestFd();
  if (fd < 0)
    return;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
  notifier->setObjectName(QStringLiteral("terminationRequests"));
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [quit = std::move(quit)] {
    os::takeTerminationRequests();
    quit();
  });
}

}  // namespace davad
