#include <benchmark/benchmark.h>

#include <QHash>
#include <QList>
#include <algorithm>
#include <chrono>
#include <memory>

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "model/models.h"
#include "ui/pages/serverlistmodel.h"
#include "ui/pages/serverlistrows.h"

#include "clientfolder_p.h"
#include "setup_p.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

// The server list of 10,000 servers in 20 subscriptions, rebuilt for one
// search keystroke and for one switch to latency order: the row lists alone,
// and the model over a controller that loaded them from its store. Each result shows
// "frames" (its time over a 16 ms frame) and "x_baseline" (its time over one
// pass that only lower-cases every server name, timed in the same process).
namespace {

constexpr int subscriptionCount = 20;
constexpr int serverCount = 10000;

struct Lists {
  QList<Subscription> subscriptions;
  QList<Profile> profiles;
  QHash<QString, int> latency;
};

const Lists& lists() {
  static const Lists made = [] {
    Lists l;
    for (int s = 0; s < subscriptionCount; ++s) {
      Subscription sub;
      sub.id = u"sub%1"_s.arg(s);
      sub.name = u"Подписка %1"_s.arg(s);
      l.subscriptions.append(sub);
    }
    static const QStringList cities{u"Frankfurt"_s, u"Amsterdam"_s, u"Tokyo"_s, u"Helsinki"_s, u"Warsaw"_s};
    for (int i = 0; i < serverCount; ++i) {
      Profile p;
      p.id = u"p%1"_s.arg(i);
      p.groupId = u"sub%1"_s.arg(i % subscriptionCount);
      p.name = u"🇩🇪 %1 %2"_s.arg(cities.at(i % cities.size())).arg(i);
      p.server = u"n%1.example.net"_s.arg(i);
      p.protocol = i % 2 ? proto::vless : proto::trojan;
      p.tls = TlsOptions{};
      if (i % 3 == 0)
        p.tls->pbk = u"key"_s;
      p.transport = TransportOptions{};
      p.transport->type = i % 4 ? u"grpc"_s : u"ws"_s;
      l.profiles.append(p);
      if (i % 5)
        l.latency.insert(p.id, i % 5 == 1 ? latency::failed : 40 + (i * 37) % 900);
    }
    return l;
  }();
  return made;
}

double baselineSeconds() {
  static const double seconds = [] {
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
      const auto start = std::chrono::steady_clock::now();
      qsizetype total = 0;
      for (const Profile& p : lists().profiles)
        total += p.name.toLower().size();
      benchmark::DoNotOptimize(total);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

void report(benchmark::State& state) {
  using benchmark::Counter;
  state.counters["frames"] = Counter(0.016, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["x_baseline"] =
      Counter(baselineSeconds(), Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// One more letter typed into the search field ("tok" becomes "toky").
void BM_FilterKeystroke(benchmark::State& state) {
  const Lists& l = lists();
  baselineSeconds();
  for (auto _ : state) {
    QList<ServerListRow> rows =
        serverListRows(l.profiles, l.subscriptions, l.latency, serverFilterText(u"toky"_s), false);
    benchmark::DoNotOptimize(rows);
  }
  report(state);
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

// Latency order switched on, without a search text.
void BM_LatencySortToggle(benchmark::State& state) {
  const Lists& l = lists();
  baselineSeconds();
  for (auto _ : state) {
    QList<ServerListRow> rows = serverListRows(l.profiles, l.subscriptions, l.latency, QString(), true);
    benchmark::DoNotOptimize(rows);
  }
  report(state);
}
BENCHMARK(BM_LatencySortToggle)->Unit(benchmark::kMillisecond);

// A controller in a temporary data folder whose store holds the lists. The
// controller has measured nothing, so the latency order keeps the list order:
// the toggle costs the sort, the comparison and a repaint of all rows.
struct ModelSetup : davad::bench::ClientFolder {
  ModelSetup() {
    davad::bench::ensureApplication("bench_serverlist");
    StoreDocument document;
    document.subscriptions = lists().subscriptions;
    document.profiles = lists().profiles;
    writeStore(document);
    controller = makeController();
    model = std::make_unique<ServerListModel>(controller.get());
  }

  std::unique_ptr<AppController> controller;
  std::unique_ptr<ServerListModel> model;
};

ModelSetup& modelSetup() {
  static ModelSetup setup;
  return setup;
}

// A letter typed or taken back in the search field, in turn: "tok" and "toky".
void BM_ModelFilterKeystroke(benchmark::State& state) {
  ServerListModel& model = *modelSetup().model;
  baselineSeconds();
  bool longer = false;
  model.setFilter(u"tok"_s);
  for (auto _ : state) {
    longer = !longer;
    model.setFilter(longer ? u"toky"_s : u"tok"_s);
  }
  if (model.rowCount() == 0)
    state.SkipWithError("the store was not loaded");
  model.setFilter(QString());
  report(state);
}
BENCHMARK(BM_ModelFilterKeystroke)->Unit(benchmark::kMillisecond);

// The latency order switched on and off, in turn, without a search text.
void BM_ModelLatencySortToggle(benchmark::State& state) {
  ServerListModel& model = *modelSetup().model;
  baselineSeconds();
  bool sorted = false;
  for (auto _ : state) {
    sorted = !sorted;
    model.setSortByLatency(sorted);
  }
  if (model.rowCount() < serverCount)
    state.SkipWithError("the store was not loaded");
  model.setSortByLatency(false);
  report(state);
}
BENCHMARK(BM_ModelLatencySortToggle)->Unit(benchmark::kMillisecond);

}  // namespace
