#pragma once

// What the benchmarks that start cores set up: the application object, free
// loopback ports and a cores folder holding the fake core.

#include "platform/os/process.h"
#include "runtime/corerunner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace davad::bench {

// The application object the layers need, made on the first call.
inline void ensureApplication(const char* name) {
  static int argc = 1;
  static QByteArray program(name);
  static char* argv[] = {program.data(), nullptr};
  if (!QCoreApplication::instance())
    new QCoreApplication(argc, argv);
}

// A loopback TCP port nobody listens on at the moment of the call.
inline int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

// Watches process `pid` in a tight loop until it listens on `port`; gives up
// after 30 s, so that a core that cannot take the port ends the run instead
// of hanging it.
inline bool waitListening(qint64 pid, int port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!os::ownsIpv4Listener(pid, port) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return os::ownsIpv4Listener(pid, port);
}

// A temporary cores folder holding the fake core `fakeCore` as the core of
// `kind`, and a work folder beside it.
struct CoreFolders {
  CoreFolders(const QString& fakeCore, CoreKind kind) {
    cores = tmp.filePath(QStringLiteral("cores"));
    work = tmp.filePath(QStringLiteral("run"));
    QDir().mkpath(cores);
    QDir().mkpath(work);
    QFile::copy(fakeCore, CoreRunner::corePath(cores, kind));
  }
  QTemporaryDir tmp;
  QString cores;
  QString work;
};

}  // namespace davad::bench
