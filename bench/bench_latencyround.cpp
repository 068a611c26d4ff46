// A latency round the user's way: the client over a store of 2,000 servers,
// its window shown, the servers page opened (which starts the round), and the
// fake core as both cores, a proxy that answers the probe at once. While the
// round runs a 5 ms heartbeat ticks on the window's thread. Printed: the
// round's time, the window thread's CPU per result in the first and the last
// tenth of the round and the heartbeat's gaps; the goal is a CPU per result
// that does not grow as the round goes on ("cpu_last_over_first" <= 1.25).
// And the start of a round, queueing 10,000 and 40,000 servers in the
// tester, whose time should grow with the count ("start_40k_over_10k" <= 4.5).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/appcontroller.h"
#include "clientfolder_p.h"
#include "paired_p.h"
#include "platform/testhooks_p.h"
#include "runtime/corerunner.h"
#include "runtime/delaytester.h"
#include "runtime/testhooks_p.h"
#include "storefill_p.h"
#include "ui/shell/mainwindow.h"
#include "widgetapp_p.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRoundServers = 2000;
constexpr QSize kWindowSize(900, 800);
constexpr int kHeartbeatMs = 5;
const QUrl kProbeUrl(u"https://localhost/generate_204"_s);

QApplication& application() {
  return bench::widgetApplication("bench_latencyround");
}

QString certFile(const char* name) {
  return QStringLiteral(DAVAD_CERTS_DIR "/") + QLatin1String(name);
}

double threadCpuMs() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// The program folder holds the fake core as sing-box and as Xray; either
// answers a probe through TLS with the test certificate.
void installCores(const QString& cores) {
  QDir().mkpath(cores);
  for (CoreKind kind : {CoreKind::SingBox, CoreKind::Xray})
    QFile::copy(QStringLiteral(DAVAD_FAKECORE), CoreRunner::corePath(cores, kind));
  const QJsonObject proxy{{u"cert"_s, certFile("updatesite-cert.pem")},
                          {u"key"_s, certFile("updatesite-key.pem")},
                          {u"steps"_s, QJsonArray()}};
  const QJsonObject probe{{u"main"_s, QJsonObject{{u"proxy"_s, proxy}}}};
  QFile control(QDir(cores).filePath(u"fakecore.json"_s));
  control.open(QIODevice::WriteOnly);
  control.write(QJsonDocument(QJsonObject{{u"xray"_s, probe}, {u"sing-box"_s, probe}}).toJson());

  QFile cert(certFile("updatesite-cert.pem"));
  cert.open(QIODevice::ReadOnly);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
  QSslConfiguration::setDefaultConfiguration(ssl);
  testhooks::setDelayProbeUrl(kProbeUrl);
}

// What the window's thread saw of one round.
struct RoundTrace {
  std::vector<double> cpuAtResult;  // the thread's CPU time (ms) at each result
  std::vector<double> gapsMs;       // between heartbeat ticks
  double roundMs = 0;
  int failed = 0;
};

RoundTrace runRound() {
  application();
  bench::ClientFolder folder;
  platform::testhooks::setProgramFilePath(folder.tmp.filePath(u"program/davad"_s));
  installCores(folder.tmp.filePath(u"program/cores"_s));
  folder.writeStore(bench::storeOf(kRoundServers));
  std::unique_ptr<AppController> controller = bench::ClientFolder::makeController();
  auto window = std::make_unique<ui::MainWindow>(controller.get(), false);
  window->resize(kWindowSize);
  window->show();
  // The offer of the service, scheduled by the first show, would open a
  // dialog and wait for an answer.
  if (auto* offer = window->findChild<QTimer*>(u"serviceOffer"_s))
    offer->stop();
  QCoreApplication::processEvents();

  RoundTrace trace;
  const double cpuAtStart = threadCpuMs();
  QObject::connect(controller.get(), &AppController::latencyChanged, controller.get(),
                   [&trace, &controller](const QString& id) {
                     const int ms = controller->latency().value(id, latency::none);
                     if (ms == latency::pending)
                       return;
                     trace.failed += ms == latency::failed ? 1 : 0;
                     trace.cpuAtResult.push_back(threadCpuMs());
                   });
  QTimer heartbeat;
  heartbeat.setObjectName(u"benchHeartbeat"_s);
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(kHeartbeatMs);
  auto lastTick = std::chrono::steady_clock::now();
  QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
    const auto now = std::chrono::steady_clock::now();
    trace.gapsMs.push_back(std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
  });

  QElapsedTimer wall;
  wall.start();
  heartbeat.start();
  lastTick = std::chrono::steady_clock::now();
  // Opening the servers page measures every server of a store never measured.
  window->setPage(ui::MainWindow::Servers);
  QEventLoop loop;
  QTimer::singleShot(std::chrono::minutes(20), &loop, &QEventLoop::quit);
  QObject::connect(controller.get(), &AppController::latencyChanged, &loop, [&trace, &loop] {
    if (trace.cpuAtResult.size() == size_t(kRoundServers))
      loop.quit();
  });
  loop.exec();
  trace.roundMs = double(wall.elapsed());
  heartbeat.stop();
  trace.cpuAtResult.insert(trace.cpuAtResult.begin(), cpuAtStart);
  window.reset();
  controller.reset();
  return trace;
}

// The mean CPU per result between the results `from` and `to` (0 is the start).
double cpuPerResult(const std::vector<double>& cpu, size_t from, size_t to) {
  return (cpu[to] - cpu[from]) / double(to - from);
}

void BM_LatencyRoundInWindow(benchmark::State& state) {
  RoundTrace trace;
  for (auto _ : state)
    trace = runRound();
  const size_t results = trace.cpuAtResult.size() - 1;
  if (results < size_t(kRoundServers)) {
    state.SkipWithError("the round did not finish");
    return;
  }
  if (trace.failed > 0) {
    state.SkipWithError("a fake server did not answer");
    return;
  }
  const size_t tenth = results / 10;
  const double first = cpuPerResult(trace.cpuAtResult, 0, tenth);
  const double last = cpuPerResult(trace.cpuAtResult, results - tenth, results);
  state.counters["servers"] = double(results);
  state.counters["round_s"] = trace.roundMs / 1000;
  state.counters["ms_per_server"] = trace.roundMs / double(results);
  state.counters["cpu_first_tenth_ms"] = first;
  state.counters["cpu_last_tenth_ms"] = last;
  state.counters["cpu_last_over_first"] = last / first;
  state.counters["goal_cpu_last_over_first"] = 1.25;
  state.counters["beat_p50_ms"] = bench::percentile(trace.gapsMs, 0.5);
  state.counters["beat_p99_ms"] = bench::percentile(trace.gapsMs, 0.99);
  state.counters["beat_worst_ms"] = *std::max_element(trace.gapsMs.begin(), trace.gapsMs.end());
}
BENCHMARK(BM_LatencyRoundInWindow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The tester's start of a round of `servers`, in the thread's CPU time:
// queueing them all and starting the first slots, whose cores are missing so
// that no process starts.
double roundStartMs(int servers) {
  QTemporaryDir tmp;
  DelayTester tester(tmp.filePath(u"cores"_s), tmp.filePath(u"run"_s), [](const QString&, int port) {
    const QJsonObject inbound{{u"protocol"_s, u"mixed"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, port}};
    const QJsonObject outbound{{u"protocol"_s, u"freedom"_s}};
    return std::optional<ProcSpec>(
        {CoreKind::Xray,
         u"probe"_s,
         {{u"inbounds"_s, QJsonArray{inbound}}, {u"outbounds"_s, QJsonArray{outbound}}},
         0});
  });
  QStringList ids;
  ids.reserve(servers);
  for (int i = 0; i < servers; ++i)
    ids.append(u"%1"_s.arg(i, 16, 16, QLatin1Char('0')));
  const double before = threadCpuMs();
  tester.enqueue(ids);
  const double ms = threadCpuMs() - before;
  tester.cancel();
  return ms;
}

void BM_RoundStart(benchmark::State& state) {
  application();
  std::vector<double> small;
  std::vector<double> large;
  for (auto _ : state) {
    small.push_back(roundStartMs(10000));
    large.push_back(roundStartMs(40000));
  }
  const double smallMs = bench::median(small);
  const double largeMs = bench::median(large);
  state.counters["start_10k_ms"] = smallMs;
  state.counters["start_40k_ms"] = largeMs;
  state.counters["start_40k_over_10k"] = largeMs / smallMs;
  state.counters["goal_start_40k_over_10k"] = 4.5;
}
BENCHMARK(BM_RoundStart)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
