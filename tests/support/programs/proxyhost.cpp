// A client stand-in for the system proxy tests that need a process of their
// own: a fresh state store, a crash, or a kill at a chosen point.
//   proxyhost set PORT [backup-saved|restore-entry-written|done]
//                       sets the proxy; with a point, says "stopped" there and waits to be killed
//   proxyhost crash segv|terminate armed|disarmed PORT
//   proxyhost crash-while-busy PORT
//                       a second thread crashes while this one holds the state store
//   proxyhost repair    what the next start does: clears a proxy left behind
//   proxyhost restore [DIR]
//   proxyhost stale
//   proxyhost serve PORT   sets the proxy, says "ready" and runs until asked to end; clears it on quit
#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <exception>
#include <future>
#include <thread>

#include "platform/crashrestore.h"
#include "platform/statestore_p.h"
#include "platform/systemproxy.h"
#include "platform/terminationsignals.h"
#include "platform/testhooks_p.h"

using namespace davad::platform;
using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void stopHere() {
  std::puts("stopped");
  std::fflush(stdout);
  // Waits for the kill: nothing ever keeps this promise.
  std::promise<void> never;
  never.get_future().wait();
  std::terminate();
}

void stopAt(const QString& point) {
  using testhooks::ProxyStep;
  const ProxyStep step = point == "backup-saved"_L1 ? ProxyStep::BackupSaved : ProxyStep::RestoreEntryWritten;
  testhooks::setProxyStepHook([step](ProxyStep reached) {
    if (reached == step)
      stopHere();
  });
}

int set(const QStringList& args) {
  const QString point = args.value(1);
  if (!point.isEmpty() && point != "done"_L1)
    stopAt(point);
  const bool ok = setSystemProxy(args.value(0).toInt());
  if (point == "done"_L1)
    stopHere();
  std::puts(ok ? "set" : "refused");
  return 0;
}

int crash(const QStringList& args) {
  installCrashHandler();
  setSystemProxy(args.value(2).toInt());
  setEmergencyProxyRestore(args.value(1) == "armed"_L1);
  if (args.value(0) == "segv"_L1)
    std::raise(SIGSEGV);
  std::terminate();
}

int crashWhileBusy(const QStringList& args) {
  installCrashHandler();
  setSystemProxy(args.value(0).toInt());
  setEmergencyProxyRestore(true);
  // A restore that waited for the store would wait for ever.
  const std::lock_guard busy(storeLock());
  std::thread([] { std::raise(SIGSEGV); }).join();
  return 0;
}

int serve(QCoreApplication& app, const QStringList& args) {
  davad::quitOnTerminationSignals(app, &QCoreApplication::quit);
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { clearSystemProxy(ProxyClear::IfOurs); });
  setSystemProxy(args.value(0).toInt());
  std::puts("ready");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(u"VodevUVO"_s);
  QStringList args = app.arguments().mid(1);
  const QString mode = args.isEmpty() ? QString() : args.takeFirst();
  if (mode == "set"_L1)
    return set(args);
  if (mode == "crash"_L1)
    return crash(args);
  if (mode == "crash-while-busy"_L1)
    return crashWhileBusy(args);
  if (mode == "repair"_L1) {
    const bool stale = isStaleSystemProxy();
    if (stale)
      clearSystemProxy(ProxyClear::IfOurs);
    std::puts(stale ? "repaired" : "clean");
    return 0;
  }
  if (mode == "restore"_L1)
    return restoreProxyAndExit(args.value(0));
  if (mode == "serve"_L1)
    return serve(app, args);
  if (mode == "stale"_L1) {
    std::puts(isStaleSystemProxy() ? "stale" : "clean");
    return 0;
  }
  std::fputs("proxyhost: unknown mode\n", stderr);
  return 2;
}
