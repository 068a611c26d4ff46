#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "clientfolder_p.h"
#include "import/subscription.h"
#include "localhttpserver.h"
#include "mixedlinks_p.h"
#include "paired_p.h"
#include "setup_p.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

// A subscription refresh end to end, through the controller and a local HTTP
// site: the "/json" attempt, the download, the parse, the merge over the
// previous servers and the store's save. Times are the process's CPU time, so
// that the work on Qt's network thread counts.

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr int kServers = 10000;
constexpr qsizetype kMaxBody = 16 * 1024 * 1024;

// The benchmarks' earlier data: VLESS Reality and Trojan over gRPC in turn,
// with short Latin names.
QByteArray twoKindBody(int servers) {
  QStringList lines;
  lines.reserve(servers);
  for (int i = 0; i < servers; ++i) {
    lines.append(
        i % 2 == 0
            ? u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp#Germany%20%1"_s
                  .arg(i)
            : u"trojan://p4ssw0rd-%1@t%1.example.com:443?security=tls&sni=t.example.com&type=grpc&serviceName=grpc#Trojan%20%1"_s
                  .arg(i));
  }
  return lines.join(u'\n').toUtf8();
}

// The largest mixed body a refresh downloads.
QByteArray hugeMixedBody() {
  QByteArray body;
  body.reserve(kMaxBody);
  for (int i = 0;; ++i) {
    const QByteArray line = bench::mixedLink(i).toUtf8();
    if (body.size() + line.size() + 1 > kMaxBody)
      return body;
    body += line + '\n';
  }
}

// A controller whose store holds one subscription on the local site, with
// the servers the site's body holds already in the list, as after an
// earlier refresh.
class RefreshWorld {
 public:
  explicit RefreshWorld(const QByteArray& body) {
    site.serve(u"/sub"_s, body);
    Subscription subscription;
    subscription.id = u"sub"_s;
    subscription.name = u"Подписка"_s;
    subscription.url = site.url(u"/sub"_s);
    subscription.updatedAt = QDateTime::currentMSecsSinceEpoch();
    StoreDocument store;
    store.localAuthInit = true;
    store.subscriptions.append(subscription);
    store.profiles =
        parseSubscriptionBody(QString::fromUtf8(body), subscription.id, {Subscription::maxServers, {}})
            .profiles;
    store.selectedId = store.profiles.value(store.profiles.size() / 2).id;
    folder.writeStore(store);
    controller = bench::ClientFolder::makeController();
  }

  // One manual refresh and the save it schedules; false when it failed.
  bool refresh() {
    QEventLoop loop;
    QObject::connect(controller.get(), &AppController::subscriptionsChanged, &loop, &QEventLoop::quit);
    controller->updateSubscription(u"sub"_s);
    loop.exec();
    save();
    return !controller->subscriptionById(u"sub"_s)->lastError;
  }

  // The longest stretch in ms that one refresh kept the event loop from a
  // 0-ms timer: the reply's apply, the window's freeze. The save is left out.
  double longestStallMs() {
    QEventLoop loop;
    QObject::connect(controller.get(), &AppController::subscriptionsChanged, &loop, &QEventLoop::quit);
    QTimer probe;
    probe.setObjectName(u"stallProbe"_s);
    probe.setInterval(0);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      longest = qMax(longest, clock.nsecsElapsed() - last);
      last = clock.nsecsElapsed();
    });
    clock.start();
    probe.start();
    controller->updateSubscription(u"sub"_s);
    loop.exec();
    longest = qMax(longest, clock.nsecsElapsed() - last);
    save();
    return double(longest) / 1e6;
  }

  qsizetype servers() const { return controller->profiles().size(); }
  QUrl url() { return QUrl(site.url(u"/sub"_s)); }

 private:
  void save() {
    if (auto* save = controller->findChild<QTimer*>(u"saveTimer"_s); save && save->isActive()) {
      save->stop();
      testhooks::ControllerSteps::saveNow(*controller);
    }
  }

  test::LocalHttpServer site;
  bench::ClientFolder folder;
  std::unique_ptr<AppController> controller;
};

QByteArray fetch(QNetworkAccessManager& network, const QUrl& url) {
  QNetworkReply* reply = network.get(QNetworkRequest(url));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray bytes = reply->readAll();
  reply->deleteLater();
  return bytes;
}

// "ratio" is the refresh over its floor: Qt alone downloading the same body
// from the same site, splitting it into lines and reading each as a QUrl.
void refreshAgainstFetchSplitQUrl(benchmark::State& state, const QByteArray& body) {
  bench::ensureApplication("bench_subscriptionrefresh");
  RefreshWorld world(body);
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  const QUrl url = world.url();
  bool failed = false;
  bench::runPaired(
      state, [&] { failed = !world.refresh() || failed; },
      [&] {
        const QStringList lines = QString::fromUtf8(fetch(network, url)).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
          benchmark::DoNotOptimize(QUrl(line));
      },
      bench::Clock::ProcessCpu);
  if (failed)
    state.SkipWithError("the refresh failed");
  state.SetLabel("baseline: fetch + split + QUrl");
  state.counters["servers"] = double(world.servers());
  state.counters["us_per_server"] = state.counters["product_us"] / double(world.servers());
  state.counters["goal_ratio"] = 4;
  state.counters["goal_us_per_server"] = 20;
}

void refreshMixed(benchmark::State& state) {
  refreshAgainstFetchSplitQUrl(state, bench::mixedBody(kServers));
}

// The same refresh on the earlier data, for comparison.
void refreshTwoKinds(benchmark::State& state) {
  refreshAgainstFetchSplitQUrl(state, twoKindBody(kServers));
}

// A 16 MiB body, of which only the first 10,000 servers are kept, against a
// body of 10,000 servers: the part past the limit is counted, not read.
// "ratio" is the huge body's refresh over the 10,000-server one's (CPU time);
// "apply_ms" and "apply_ms_10000" the longest freeze of the event loop each
// caused (wall clock), "apply_ratio" the one over the other.
void refreshHugeBody(benchmark::State& state) {
  bench::ensureApplication("bench_subscriptionrefresh");
  const QByteArray huge = hugeMixedBody();
  RefreshWorld hugeWorld(huge);
  RefreshWorld tenThousand(bench::mixedBody(kServers));
  bool failed = false;
  bench::runPaired(
      state, [&] { failed = !hugeWorld.refresh() || failed; },
      [&] { failed = !tenThousand.refresh() || failed; }, bench::Clock::ProcessCpu);
  if (failed)
    state.SkipWithError("a refresh failed");
  // The apply, on the wall clock: the longest freeze of the event loop.
  std::vector<double> hugeStalls;
  std::vector<double> stalls;
  for (int i = 0; i < 3; ++i) {
    hugeStalls.push_back(hugeWorld.longestStallMs());
    stalls.push_back(tenThousand.longestStallMs());
  }
  state.counters["apply_ms"] = bench::median(hugeStalls);
  state.counters["apply_ms_10000"] = bench::median(stalls);
  state.counters["apply_ratio"] = bench::median(hugeStalls) / bench::median(stalls);
  state.SetLabel("baseline: refresh of a 10,000-server body");
  state.counters["body_mib"] = double(huge.size()) / (1024 * 1024);
  state.counters["body_links"] = double(huge.count('\n'));
  state.counters["servers_kept"] = double(hugeWorld.servers());
}

}  // namespace

// Several rounds, so that the first one's set-up costs do not decide the median.
BENCHMARK(refreshMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(refreshTwoKinds)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(refreshHugeBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);
