#include "model/dart_json.h"
#include "paired_p.h"

#include <QJsonDocument>
#include <QString>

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

// The decoder against Qt's parser on the same bytes, UTF-8 decoding included.
void BM_JsonDecodeVsFromJson(benchmark::State& state) {
  const QByteArray bytes = subscriptionJson();
  davad::bench::runPaired(
      state, [&] { benchmark::DoNotOptimize(davad::dart::jsonDecode(QString::fromUtf8(bytes))); },
      [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes)); });
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size() * 2);
}
BENCHMARK(BM_JsonDecodeVsFromJson)->Unit(benchmark::kMillisecond);

}  // namespace
