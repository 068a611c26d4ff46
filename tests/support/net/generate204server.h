#pragma once

#include "localhttpserver.h"

namespace davad::test {

// A loopback stand-in for the public connectivity check: "/generate_204"
// answers 204 at once unless the next answers were scripted.
class Generate204Server : public LocalHttpServer {
  Q_OBJECT

 public:
  explicit Generate204Server(QObject* parent = nullptr);

  // "http://127.0.0.1:<port>/generate_204"
  QString checkUrl() const;

  // The next answer comes after `ms`.
  void enqueueDelay(int ms);
  // The next check fails with status 503. (A connection closed without an
  // answer would not do: the client quietly sends the request again.)
  void enqueueFailure();
};

}  // namespace davad::test
