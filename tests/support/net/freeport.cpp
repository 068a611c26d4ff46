#include "freeport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTcpServer>

namespace davad::test {

namespace {

// Below the kernel's range of ephemeral ports, so no outgoing connection or
// port-0 listener can take a port between the probe and its use.
constexpr int kFirstPort = 20000;
constexpr int kPortCount = 32768 - kFirstPort;

}  // namespace

// Test programs run side by side and each needs its ports a while after the
// probe, so they take them in turn from one counter they share: two programs
// get the same port only after the whole range has been handed out. The
// counter is the machine's, not the build tree's, so two trees tested at once
// (a developer's and an optimised one, say) do not hand out the same ports.
// A copy with another temporary folder (a chroot, a container) counts on its
// own: "./dev.sh test" gives the suite a network of its own for that.
int freePort() {
  const QString counterPath = QDir::temp().filePath(QStringLiteral("davad-test-ports"));
  QLockFile lock(counterPath + QLatin1StringView(".lock"));
  QTcpServer probe;
  // A lock another user left behind cannot be taken over: fall back to any port.
  if (lock.tryLock(10000)) {
    QFile counter(counterPath);
    if (counter.open(QIODevice::ReadWrite)) {
      int next = counter.readAll().trimmed().toInt();
      for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = kFirstPort + next++ % kPortCount;
        if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
          counter.resize(0);
          counter.write(QByteArray::number(next % kPortCount));
          return port;
        }
      }
    }
  }
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

}  // namespace davad::test
