// Hostile inputs whose cost must grow linearly with their size: rule values
// behind long runs of negation marks, and sing-box outbounds that form one
// long detour chain. Each benchmark runs at three sizes and prints the time
// per unit and the fitted complexity; a constant time per unit is linear.

#include "gen/xray_foreign.h"
#include "import/subscription.h"
#include "sanitize/sanitize.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QString marks(int64_t count) {
  return QString(qsizetype(count), u'!');
}

void perUnit(benchmark::State& state, const char* unit) {
  state.SetComplexityN(state.range(0));
  state.counters[unit] = benchmark::Counter(
      double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sanitiser's string checks of an Xray routing rule.
void BM_SanitizeNegatedRuleValue(benchmark::State& state) {
  const QJsonObject original{
      {u"routing"_s,
       QJsonObject{{u"rules"_s,
                    QJsonArray{QJsonObject{{u"domain"_s, QJsonArray{marks(state.range(0)) + u"geosite:ru"_s}},
                                           {u"outboundTag"_s, u"direct"_s}}}}}}};
  for (auto _ : state) {
    QJsonObject config = original;
    if (!sanitizeConfig(CoreKind::Xray, config, QString(), nullptr, nullptr))
      abort();
    benchmark::DoNotOptimize(config);
  }
  perUnit(state, "per_mark");
}
BENCHMARK(BM_SanitizeNegatedRuleValue)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The generator's check of "ext:" values in a foreign Xray configuration.
void BM_ForeignExtValue(benchmark::State& state) {
  const QString value = marks(state.range(0)) + u"ext:geosite.dat:ru"_s;
  for (auto _ : state) {
    if (gen::isUnsafeExtValue(value))
      abort();
  }
  perUnit(state, "per_mark");
}
BENCHMARK(BM_ForeignExtValue)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A subscription body of one sing-box configuration whose outbounds each take
// the next as their detour: about 100 bytes per outbound.
QString detourLineBody(int64_t length) {
  QJsonArray outbounds;
  for (int64_t i = 0; i < length; ++i) {
    QJsonObject outbound{{u"type"_s, u"vless"_s},
                         {u"tag"_s, u"node-%1"_s.arg(i)},
                         {u"server"_s, u"n%1.example.com"_s.arg(i)},
                         {u"server_port"_s, 443},
                         {u"uuid"_s, u"2b7e1516-28ae-4d2a-a6d2-0b6f1e0c9d11"_s}};
    if (i + 1 < length)
      outbound.insert(u"detour"_s, u"node-%1"_s.arg(i + 1));
    outbounds.append(outbound);
  }
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{u"outbounds"_s, outbounds}}).toJson(QJsonDocument::Compact));
}

void BM_ImportDetourLine(benchmark::State& state) {
  const QString body = detourLineBody(state.range(0));
  for (auto _ : state) {
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    if (parsed.profiles.size() + parsed.errors.size() < state.range(0))
      abort();
    benchmark::DoNotOptimize(parsed);
  }
  perUnit(state, "per_outbound");
  state.counters["body_bytes"] = double(body.toUtf8().size());
}
BENCHMARK(BM_ImportDetourLine)
    ->Arg(250)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
