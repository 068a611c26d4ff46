#include "runtime/corerunner.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "setup_p.h"

using namespace Qt::StringLiterals;

namespace {

// A cores folder holding the fake core as "sing-box"; it listens at once.
struct Setup : davad::bench::CoreFolders {
  Setup() : CoreFolders(QStringLiteral(DAVAD_FAKECORE), davad::CoreKind::SingBox) {
    davad::bench::ensureApplication("bench_corerunner");
    port = davad::bench::freePort();
    const QJsonObject inbound{
        {u"type"_s, u"mixed"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"listen_port"_s, port}};
    config = {{u"inbounds"_s, QJsonArray{inbound}}};
  }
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
    if (!davad::bench::waitListening(process.processId(), s.port)) {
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

// A version query of a core that hangs, from the raised cancel flag to the
// query's return, against a bare kill of the same hanging core. A quit waits
// for this; the query's own limit is 8 s.
void BM_VersionQueryCancelled(benchmark::State& state) {
  davad::bench::CoreFolders folders(QStringLiteral(DAVAD_FAKECORE), davad::CoreKind::SingBox);
  QFile control(QDir(folders.cores).filePath(u"fakecore.json"_s));
  control.open(QIODevice::WriteOnly);
  control.write(R"({"sing-box": {"versionHangMs": 600000}})");
  control.close();
  const QString pidFile = QDir(folders.cores).filePath(u"version-sing-box.pid"_s);
  const QString core = davad::CoreRunner::corePath(folders.cores, davad::CoreKind::SingBox);
  const auto waitHanging = [&] {
    while (!QFile::exists(pidFile))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QFile::remove(pidFile);
  };
  using Clock = std::chrono::steady_clock;
  double cancelMs = 0, killMs = 0;
  for (auto _ : state) {
    std::atomic<bool> cancel{false};
    std::thread query(
        [&] { davad::CoreRunner::coreVersion(folders.cores, davad::CoreKind::SingBox, false, &cancel); });
    waitHanging();
    const auto raised = Clock::now();
    cancel = true;
    query.join();
    const double cancelled = std::chrono::duration<double, std::milli>(Clock::now() - raised).count();

    QProcess bare;
    bare.start(core, {u"version"_s});
    waitHanging();
    const auto killed = Clock::now();
    bare.kill();
    bare.waitForFinished();
    const double floor = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    state.SetIterationTime(cancelled / 1000.0);
    cancelMs += cancelled;
    killMs += floor;
  }
  state.counters["cancel_ms"] = benchmark::Counter(cancelMs, benchmark::Counter::kAvgIterations);
  state.counters["kill_ms"] = benchmark::Counter(killMs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = killMs > 0 ? cancelMs / killMs : 0;
}
BENCHMARK(BM_VersionQueryCancelled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
