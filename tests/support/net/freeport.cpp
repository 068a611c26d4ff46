#include "freeport.h"

#include <QRandomGenerator>
#include <QTcpServer>

namespace davad::test {

namespace {

// Below the kernel's range of ephemeral ports, so no outgoing connection or
// port-0 listener of a test running alongside can take the port meanwhile.
constexpr int kFirstPort = 20000;
constexpr int kEndPort = 32768;

}  // namespace

int freePort() {
  QTcpServer probe;
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = QRandomGenerator::global()->bounded(kFirstPort, kEndPort);
    if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
      return port;
  }
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

}  // namespace davad::test
