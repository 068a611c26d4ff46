#include "generate204server.h"

using namespace Qt::StringLiterals;

namespace davad::test {

namespace {

const QString kPath = u"/generate_204"_s;

}  // namespace

Generate204Server::Generate204Server(QObject* parent) : LocalHttpServer(parent) {
  serve(kPath, {}, 204);
}

QString Generate204Server::checkUrl() const {
  return url(kPath);
}

void Generate204Server::enqueueDelay(int ms) {
  Response response;
  response.status = 204;
  response.delayMs = ms;
  enqueue(kPath, response);
}

void Generate204Server::enqueueFailure() {
  Response response;
  response.status = 503;
  enqueue(kPath, response);
}

}  // namespace davad::test
