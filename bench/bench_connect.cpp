#include "app/appcontroller.h"
#include "app/testhooks_p.h"
#include "platform/testhooks_p.h"
#include "runtime/corerunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "clientfolder_p.h"
#include "paired_p.h"
#include "setup_p.h"

using namespace Qt::StringLiterals;

namespace {

// A data folder with one Shadowsocks server in proxy mode and a program folder
// whose cores are the fake core, which listens at once.
struct Setup : davad::bench::ClientFolder {
  Setup() {
    davad::bench::ensureApplication("bench_connect");
    davad::platform::testhooks::setProgramFilePath(tmp.filePath(u"program/davad"_s));
    const QString cores = tmp.filePath(u"program/cores"_s);
    QDir().mkpath(cores);
    core = davad::CoreRunner::corePath(cores, davad::CoreKind::Xray);
    QFile::copy(QStringLiteral(DAVAD_FAKECORE), core);
    mixedPort = davad::bench::freePort();
    davad::StoreDocument store;
    store.settings.mode = davad::connmode::proxy;
    store.settings.mixedPort = mixedPort;
    store.localAuthInit = true;
    davad::Profile server;
    server.id = u"a"_s;
    server.name = u"A"_s;
    server.protocol = davad::proto::shadowsocks;
    server.server = u"example.com"_s;
    server.port = 443;
    server.method = u"aes-128-gcm"_s;
    server.password = u"secret"_s;
    store.profiles = {server};
    store.selectedId = u"a"_s;
    writeStore(store);
    controller = makeController();

    bareConfig = tmp.filePath(u"bare.json"_s);
    const QJsonObject inbound{{u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, mixedPort}};
    QFile bare(bareConfig);
    bare.open(QIODevice::WriteOnly);
    bare.write(QJsonDocument(QJsonObject{{u"inbounds"_s, QJsonArray{inbound}}}).toJson());
  }
  QString core;
  QString bareConfig;
  int mixedPort = 0;
  std::unique_ptr<davad::AppController> controller;
};

// Runs the event loop until `done`, for at most 30 s.
template <typename Done>
bool spinUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// connectSelected to Connected through the local backend and back to
// Disconnected, against the same fake core spawned by hand and watched until it
// listens, then killed; on the wall clock, since the wait for the core is the
// latency the user sees. "extra_us" is what the client adds to the bare start.
void BM_ConnectToConnected(benchmark::State& state) {
  static Setup s;
  davad::AppController& controller = *s.controller;
  bool ok = true;
  const auto connect = [&] {
    controller.connectSelected();
    ok = ok && spinUntil([&] { return controller.status() == davad::ConnStatus::Connected; });
    davad::testhooks::ControllerSteps::disconnectNow(controller);
    ok = ok && spinUntil([&] { return controller.status() == davad::ConnStatus::Disconnected; });
  };
  const auto bare = [&] {
    QProcess process;
    process.start(s.core, {u"run"_s, u"-c"_s, s.bareConfig});
    ok = ok && process.waitForStarted();
    ok = ok && davad::bench::waitListening(process.processId(), s.mixedPort);
    process.kill();
    process.waitForFinished();
  };
  davad::bench::runPaired(state, connect, bare, davad::bench::Clock::Wall);
  state.counters["goal_extra_us"] = 60000;
  if (!ok)
    state.SkipWithError("the fake core did not come up");
}
BENCHMARK(BM_ConnectToConnected)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
