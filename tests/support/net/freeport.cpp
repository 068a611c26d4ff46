#include "freeport.h"

#include <QTcpServer>

namespace davad::test {

int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

}  // namespace davad::test
