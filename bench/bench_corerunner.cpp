#include "platform/os/process.h"
#include "runtime/corerunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A cores folder holding the fake core as "sing-box"; it listens at once.
struct Setup {
  Setup() {
    static int argc = 1;
    static char name[] = "bench_corerunner";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
      new QCoreApplication(argc, argv);
    cores = tmp.filePath(u"cores"_s);
    work = tmp.filePath(u"run"_s);
    QDir().mkpath(cores);
    QDir().mkpath(work);
    QFile::copy(QStringLiteral(DAVAD_FAKECORE), davad::CoreRunner::corePath(cores, davad::CoreKind::SingBox));
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    port = probe.serverPort();
    const QJsonObject inbound{
        {u"type"_s, u"mixed"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"listen_port"_s, port}};
    config = {{u"inbounds"_s, QJsonArray{inbound}}};
  }
  QTemporaryDir tmp;
  QString cores;
  QString work;
  int port = 0;
  QJsonObject config;
};

Setup& setup() {
  static Setup s;
  return s;
}

// From start() to started(): launch, readiness polling and the signal.
void BM_RunnerStartToStarted(benchmark::State& state) {
  Setup& s = setup();
  davad::CoreRunner runner({s.cores, s.work});
  QEventLoop loop;
  QObject::connect(&runner, &davad::CoreRunner::started, &loop, &QEventLoop::quit);
  QObject::connect(&runner, &davad::CoreRunner::failed, &loop, [&](const QString& error) {
    state.SkipWithError(error.toStdString().c_str());
    loop.quit();
  });
  for (auto _ : state) {
    runner.start({{davad::CoreKind::SingBox, u"main"_s, s.config, s.port}});
    loop.exec();
    state.PauseTiming();
    runner.stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunnerStartToStarted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The same core spawned by hand and watched in a tight loop until it listens.
void BM_BareSpawnAndListen(benchmark::State& state) {
  Setup& s = setup();
  const QString configPath = QDir(s.work).filePath(u"bare-sing-box.json"_s);
  QFile file(configPath);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QJsonDocument(s.config).toJson(QJsonDocument::Compact));
  file.close();
  const QString core = davad::CoreRunner::corePath(s.cores, davad::CoreKind::SingBox);
  for (auto _ : state) {
    QProcess process;
    process.start(core, {u"run"_s, u"--disable-color"_s, u"-c"_s, configPath});
    if (!process.waitForStarted()) {
      state.SkipWithError("the fake core did not start");
      break;
    }
    // Bounded, so a core that cannot take the port ends the run instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!davad::os::ownsIpv4Listener(process.processId(), s.port) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!davad::os::ownsIpv4Listener(process.processId(), s.port)) {
      state.SkipWithError("the fake core did not listen");
      break;
    }
    state.PauseTiming();
    process.kill();
    process.waitForFinished();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareSpawnAndListen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
