#include "gen/runplan.h"
#include "sanitize/sanitize.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString& coresDir() {
  static QTemporaryDir dir;
  static const QString path = [] {
    for (const QString& name : {u"geoip-ru.srs"_s, u"geosite-category-ru.srs"_s}) {
      QFile file(dir.filePath(name));
      if (!file.open(QIODevice::WriteOnly))
        abort();
    }
    return dir.path();
  }();
  return path;
}

QJsonObject parse(const QByteArray& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isObject())
    abort();
  return doc.object();
}

// What the generator builds for a VLESS Reality connection in proxy mode with
// "bypass-ru" routing, rule sets and the Clash API.
QJsonObject clientConfig() {
  const Profile profile = Profile::fromJson(parse(R"({
    "id": "bench", "name": "Reality", "protocol": "vless", "server": "vpn.example.com", "port": 443,
    "uuid": "2b7e1516-28ae-4d2a-a6d2-0b6f1e0c9d11", "flow": "xtls-rprx-vision",
    "tls": {"sni": "www.microsoft.com", "fp": "chrome", "pbk": "jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0",
            "sid": "6ba85179e30d4fc2"}})"));
  const AppSettings settings = AppSettings().patched(
      parse(R"({"mode": "proxy", "routing": "bypass-ru", "preferredCore": "sing-box"})"));
  GenEnv env;
  env.clashPort = 50231;
  env.clashSecret = u"a3f9d2c4e8b17065"_s;
  for (const QString& tag : {u"geoip-ru"_s, u"geosite-category-ru"_s})
    env.ruleSets.insert(tag, coresDir() + u'/' + tag + u".srs"_s);
  const RunPlan plan = buildRunPlan(profile, settings, env);
  if (plan.processes.size() != 1 || plan.processes.first().core != CoreKind::SingBox)
    abort();
  return plan.processes.first().config;
}

// About 1 MB of a foreign configuration: many servers with plugins, dial
// bindings and file keys to strip, DNS servers and long route rules.
QJsonObject foreignConfig() {
  QByteArray outbounds;
  QByteArray rules;
  for (int i = 0; outbounds.size() + rules.size() < 1'000'000; ++i) {
    outbounds +=
        QStringLiteral(
            R"({"Type":"shadowsocks","tag":"ss-%1","server":"node%1.example.org","server_port":%2,)"
            R"("method":"2022-blake3-aes-128-gcm","password":"c2VjcmV0LSUx","bind_interface":"eth0",)"
            R"("plugin":"v2ray-plugin","plugin_opts":"mode=websocket;tls;host=cdn%1.example.org;path=C:\\x;fast-open",)"
            R"("tls":{"enabled":true,"server_name":"cdn%1.example.org","certificate_path":"C:/ca.pem",)"
            R"("utls":{"enabled":true,"fingerprint":"chrome"}}},)"
            R"({"type":"vless","tag":"vl-%1","server":"203.0.113.%3","server_port":443,"Routing_Mark":%1,)"
            R"("uuid":"b831381d-6324-4d53-ad4f-8cda48b30811","transport":{"type":"ws","path":"/ws%1",)"
            R"("headers":{"Host":"cdn%1.example.org"}}},)")
            .arg(i)
            .arg(1000 + i % 60000)
            .arg(i % 250 + 1)
            .toUtf8();
    rules += QStringLiteral(R"({"domain_suffix":["site%1.example","mirror%1.example"],"outbound":"ss-%1"},)")
                 .arg(i)
                 .toUtf8();
  }
  outbounds += R"({"type":"urltest","tag":"auto","url":"https://cp.cloudflare.com/generate_204"})";
  rules.chop(1);
  return parse(
      R"({"LOG":{"level":"DEBUG","output":"box.log"},"ntp":{"enabled":true},)"
      R"("inbounds":[{"type":"mixed","listen":"0.0.0.0","listen_port":7890,"set_system_proxy":true,)"
      R"("users":[{"username":"u","password":"p"}]}],"outbounds":[)" +
      outbounds +
      R"(],"dns":{"servers":[{"type":"tls","server":"dns.google"},{"type":"udp","server":"192.168.1.1"}]},)"
      R"("experimental":{"cache_file":{"enabled":true},"clash_api":{"external_controller":"127.0.0.1:9090",)"
      R"("external_ui":"ui"}},"route":{"default_interface":"eth0","rules":[)" +
      rules + R"(]}})");
}

void run(benchmark::State& state, const QJsonObject& original) {
  for (auto _ : state) {
    QJsonObject config = original;
    if (!sanitizeConfig(CoreKind::SingBox, config, coresDir(), nullptr, nullptr))
      abort();
    benchmark::DoNotOptimize(config);
  }
}

void BM_SanitizeClientConfig(benchmark::State& state) {
  run(state, clientConfig());
}
BENCHMARK(BM_SanitizeClientConfig)->Unit(benchmark::kMicrosecond);

void BM_SanitizeForeignConfig1MB(benchmark::State& state) {
  const QJsonObject config = foreignConfig();
  run(state, config);
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          QJsonDocument(config).toJson(QJsonDocument::Compact).size());
}
BENCHMARK(BM_SanitizeForeignConfig1MB)->Unit(benchmark::kMillisecond);

}  // namespace
