#include "import/subscription.h"
#include "paired_p.h"

#include <QStringList>
#include <QUrl>

#include <malloc.h>

#include <functional>
#include <limits>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QString vmessLink(int i) {
  const QString json =
      uR"({"v":"2","ps":"vmess %1","add":"vm%1.example.com","port":"443","id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","aid":"0","net":"ws","host":"cdn.example.com","path":"/ray","tls":"tls","sni":"cdn.example.com"})"_s
          .arg(i);
  return u"vmess://"_s + QString::fromLatin1(json.toUtf8().toBase64());
}

// A realistic mix of the schemes subscriptions carry, each server distinct.
QString linkFor(int i) {
  switch (i % 8) {
    case 0:
      return u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?encryption=none&flow=xtls-rprx-vision&security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp#%F0%9F%87%A9%F0%9F%87%AA%20Germany%20%1"_s
          .arg(i);
    case 1:
      return u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@w%1.example.com:443?security=tls&sni=cdn.example.com&type=ws&host=cdn.example.com&path=%2Fws%3Fed%3D2048#WS%20%1"_s
          .arg(i);
    case 2:
      return vmessLink(i);
    case 3:
      return u"trojan://p4ssw0rd-%1@t%1.example.com:443?security=tls&sni=t.example.com&type=grpc&serviceName=grpc#Trojan%20%1"_s
          .arg(i);
    case 4:
      return u"ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwYXNzd29yZA@s%1.example.com:8388#SS%20%1"_s.arg(i);
    case 5:
      return u"hysteria2://secret%1@h%1.example.com:8443?sni=h.example.com&obfs=salamander&obfs-password=x&mport=20000-30000#HY2%20%1"_s
          .arg(i);
    case 6:
      return u"tuic://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:pass@u%1.example.com:443?congestion_control=bbr&alpn=h3&sni=u.example.com#TUIC%20%1"_s
          .arg(i);
    default:
      return u"wireguard://cHJpdmF0ZWtleXByaXZhdGVrZXlwcml2YXRla2V5MDA9@g%1.example.com:51820?publickey=cHVibGlja2V5cHVibGlja2V5cHVibGlja2V5cHViMDA9&address=10.0.0.2%2F32&mtu=1280#WG%20%1"_s
          .arg(i);
  }
}

QString plainBody(int servers) {
  QStringList lines;
  lines.reserve(servers);
  for (int i = 0; i < servers; ++i)
    lines.append(linkFor(i));
  return lines.join(u'\n');
}

// The floor of a body: its lines, each parsed as a URL.
void splitAndParseUrls(const QString& text) {
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines)
    benchmark::DoNotOptimize(QUrl(line));
}

// Memory a run frees stays with the process for the next run, at every size.
// Left to itself, the allocator keeps it after runs of 1k and 10k servers but
// hands it back after 100k, so only the largest size would pay for touching
// fresh pages again on every run (about 15 us a page on the shared machine,
// more than the parse itself), and the sizes would not compare.
[[maybe_unused]] const bool memoryKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  return true;
}();

// "profiles" shows how many of the lines became servers, so that a scheme the
// link parser does not handle cannot make the time per server look better unnoticed.
void parse(benchmark::State& state, const QString& body, const std::function<void()>& floor) {
  qsizetype profiles = 0;
  // One untimed pair first, so that no size is timed on its first touch of memory.
  benchmark::DoNotOptimize(parseSubscriptionBody(body, u"sub"_s));
  floor();
  davad::bench::runPaired(
      state,
      [&] {
        const ParsedBody parsed = parseSubscriptionBody(body, u"sub"_s);
        profiles = parsed.profiles.size();
        benchmark::DoNotOptimize(parsed);
      },
      floor);
  state.counters["servers"] = double(state.range(0));
  state.counters["profiles"] = double(profiles);
  state.counters["us_per_server"] = state.counters["product_us"] / double(state.range(0));
}

void plainLines(benchmark::State& state) {
  const QString body = plainBody(int(state.range(0)));
  parse(state, body, [&] { splitAndParseUrls(body); });
}

// The floor decodes the base64 before splitting.
void base64Wrapped(benchmark::State& state) {
  // Subscription servers wrap their base64 at 76 characters, like MIME.
  const QByteArray encoded = plainBody(int(state.range(0))).toUtf8().toBase64();
  QString body;
  for (qsizetype at = 0; at < encoded.size(); at += 76)
    body += QString::fromLatin1(encoded.mid(at, 76)) + u'\n';
  parse(state, body, [&] { splitAndParseUrls(QString::fromUtf8(QByteArray::fromBase64(body.toLatin1()))); });
}

}  // namespace

// Enough pairs at 100k for a median.
BENCHMARK(plainLines)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(2);
BENCHMARK(base64Wrapped)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(2);
