#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <chrono>

#include "app/storedocument.h"
#include "platform/protecteddata.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr int kProfiles = 10000;

StoreDocument bigStore() {
  StoreDocument document;
  document.localAuthInit = true;
  document.profiles.reserve(kProfiles);
  for (int i = 0; i < kProfiles; ++i) {
    Profile p;
    p.id = u"%1"_s.arg(i, 16, 16, QLatin1Char('0'));
    p.groupId = u"sub%1"_s.arg(i % 5);
    p.name = u"🇩🇪 Germany %1"_s.arg(i);
    p.protocol = u"vless"_s;
    p.server = u"v%1.example.com"_s.arg(i);
    p.port = 443;
    p.uuid = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s;
    p.flow = u"xtls-rprx-vision"_s;
    TlsOptions tls;
    tls.sni = u"www.microsoft.com"_s;
    tls.fp = u"chrome"_s;
    tls.pbk = u"SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc"_s;
    tls.sid = u"6ba85179e30d4fc2"_s;
    p.tls = tls;
    p.source = u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality"_s.arg(i);
    document.profiles.append(p);
  }
  for (int i = 0; i < 5; ++i) {
    Subscription s;
    s.id = u"sub%1"_s.arg(i);
    s.url = u"https://example.com/sub/%1"_s.arg(i);
    document.subscriptions.append(s);
  }
  document.selectedId = document.profiles.first().id;
  return document;
}

// Seconds for `runs` calls of `work`: the baseline measured in the same process.
template <typename Work>
double secondsFor(benchmark::IterationCount runs, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < runs; ++i)
    work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "vs_qjson" is the store's time over the bare QJsonDocument work on the same bytes.
void setRatio(benchmark::State& state, double storeSeconds, double baselineSeconds) {
  state.counters["vs_qjson"] = storeSeconds / baselineSeconds;
  state.counters["qjson_ms"] = baselineSeconds * 1000.0 / double(state.iterations());
}

void StoreLoad(benchmark::State& state) {
  const QByteArray envelope = platform::protectData(storeJson(bigStore()));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bool ok = false;
    const std::optional<StoreDocument> document = readStoreJson(platform::unprotectData(envelope, &ok));
    benchmark::DoNotOptimize(document);
  }
  const double store = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const QByteArray json = platform::unprotectData(envelope);
  const double baseline = secondsFor(state.iterations(), [&] {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    benchmark::DoNotOptimize(object);
  });
  setRatio(state, store, baseline);
}

void StoreSave(benchmark::State& state) {
  const StoreDocument document = bigStore();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const QByteArray envelope = platform::protectData(storeJson(document));
    benchmark::DoNotOptimize(envelope);
  }
  const double store = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const QJsonObject object = QJsonDocument::fromJson(storeJson(document)).object();
  const double baseline = secondsFor(state.iterations(), [&] {
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    benchmark::DoNotOptimize(bytes);
  });
  setRatio(state, store, baseline);
}

}  // namespace

BENCHMARK(StoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
