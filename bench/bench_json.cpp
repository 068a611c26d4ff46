#include "model/dart_json.h"

#include <QJsonDocument>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of subscription-like JSON: an array of server objects.
QByteArray subscriptionJson() {
  QByteArray out = "[";
  for (int i = 0; out.size() < 1'000'000; ++i) {
    if (i)
      out += ',';
    out += QStringLiteral(
               R"({"type":"vless","tag":"Сервер %1","server":"node%1.example.org","server_port":%2,)"
               R"("uuid":"b831381d-6324-4d53-ad4f-8cda48b30811","flow":"xtls-rprx-vision",)"
               R"("tls":{"enabled":true,"server_name":"cdn%1.example.org","utls":{"enabled":true,)"
               R"("fingerprint":"chrome"},"reality":{"enabled":true,"public_key":"jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0","short_id":"%3"}}})")
               .arg(i)
               .arg(1000 + i % 60000)
               .arg(i * 7919 % 65536, 4, 16, QLatin1Char('0'))
               .toUtf8();
  }
  return out + "]";
}

const QByteArray& input() {
  static const QByteArray bytes = subscriptionJson();
  return bytes;
}

void BM_DartJsonDecode(benchmark::State& state) {
  const QString text = QString::fromUtf8(input());
  for (auto _ : state)
    benchmark::DoNotOptimize(davad::dart::jsonDecode(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * input().size());
}
BENCHMARK(BM_DartJsonDecode)->Unit(benchmark::kMillisecond);

void BM_QtFromJson(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(QJsonDocument::fromJson(input()));
  state.SetBytesProcessed(int64_t(state.iterations()) * input().size());
}
BENCHMARK(BM_QtFromJson)->Unit(benchmark::kMillisecond);

}  // namespace
