#include "paired_p.h"
#include "plans_p.h"
#include "sanitize/sanitize.h"

#include <QJsonArray>
#include <QString>

#include <string>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// The floor: the same tree copied member by member, as any rewrite must.
QJsonValue deepCopy(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject copy;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      copy.insert(it.key(), deepCopy(it.value()));
    return copy;
  }
  if (value.isArray()) {
    QJsonArray copy;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
      copy.append(deepCopy(element));
    return copy;
  }
  return value;
}

void run(benchmark::State& state, CoreKind core, const QJsonObject& original) {
  bench::runPaired(
      state,
      [&] {
        QJsonObject config = original;
        QString error;
        if (!sanitizeConfig(core, config, bench::coresDir(), &error, nullptr)) {
          static std::string message;
          message = error.toStdString();
          state.SkipWithError(message.c_str());
          return;
        }
        benchmark::DoNotOptimize(config);
      },
      [&] { benchmark::DoNotOptimize(deepCopy(original)); });
}

// Every configuration of each generated plan, through the half of its core.
void BM_SanitizeGeneratedVsDeepCopy(benchmark::State& state) {
  const bench::PlanCase& plan = bench::planCases[state.range(0)];
  const RunPlan built =
      buildRunPlan(bench::realityProfile(), bench::planSettings(plan), bench::connectionEnv());
  const CoreProcessSpec& process = built.processes.at(state.range(1));
  state.SetLabel(QStringLiteral("%1 / %2").arg(QLatin1StringView(plan.name), process.role).toStdString());
  run(state, process.core, process.config);
}
BENCHMARK(BM_SanitizeGeneratedVsDeepCopy)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

// A foreign sing-box configuration of `count` servers with plugins, dial
// bindings and file keys to strip, DNS servers and route rules.
QJsonObject foreignSingbox(int count) {
  QByteArray outbounds;
  QByteArray rules;
  for (int i = 0; i < count; i += 2) {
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
  return bench::parseObject(
      R"({"LOG":{"level":"DEBUG","output":"box.log"},"ntp":{"enabled":true},)"
      R"("inbounds":[{"type":"mixed","listen":"0.0.0.0","listen_port":7890,"set_system_proxy":true,)"
      R"("users":[{"username":"u","password":"p"}]}],"outbounds":[)" +
      outbounds +
      R"(],"dns":{"servers":[{"type":"tls","server":"dns.google"},{"type":"udp","server":"192.168.1.1"}]},)"
      R"("experimental":{"cache_file":{"enabled":true},"clash_api":{"external_controller":"127.0.0.1:9090","secret":"s3cr3t",)"
      R"("external_ui":"ui"}},"route":{"default_interface":"eth0","rules":[)" +
      rules + R"(]}})");
}

// A foreign Xray configuration of `count` servers with keys to drop and routing rules.
QJsonObject foreignXray(int count) {
  QByteArray outbounds;
  QByteArray rules;
  for (int i = 0; i < count; ++i) {
    outbounds +=
        QStringLiteral(
            R"({"tag":"vl-%1","protocol":"vless","sendThrough":"0.0.0.0","settings":{"vnext":[{"address":"node%1.example.org",)"
            R"("port":%2,"users":[{"id":"b831381d-6324-4d53-ad4f-8cda48b30811","encryption":"none"}]}]},)"
            R"("streamSettings":{"network":"ws","security":"tls","tlsSettings":{"serverName":"cdn%1.example.org"},)"
            R"("wsSettings":{"path":"/ws%1"},"sockopt":{"mark":%1,"interface":"eth0"}}},)")
            .arg(i)
            .arg(1000 + i % 60000)
            .toUtf8();
    rules += QStringLiteral(R"({"type":"field","domain":["domain:site%1.example"],"outboundTag":"vl-%1"},)")
                 .arg(i)
                 .toUtf8();
  }
  outbounds += R"({"tag":"direct","protocol":"freedom"})";
  rules.chop(1);
  return bench::parseObject(R"({"log":{"loglevel":"info","access":"a.log"},"api":{"tag":"api"},)"
                            R"("inbounds":[{"protocol":"mixed","listen":"127.0.0.1","port":10808}],"outbounds":[)" +
                            outbounds + R"(],"routing":{"domainStrategy":"AsIs","rules":[)" + rules + R"(]}})");
}

void BM_SanitizeForeignSingboxVsDeepCopy(benchmark::State& state) {
  state.counters["outbounds"] = double(state.range(0));
  run(state, CoreKind::SingBox, foreignSingbox(int(state.range(0))));
}
BENCHMARK(BM_SanitizeForeignSingboxVsDeepCopy)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_SanitizeForeignXrayVsDeepCopy(benchmark::State& state) {
  state.counters["outbounds"] = double(state.range(0));
  run(state, CoreKind::Xray, foreignXray(int(state.range(0))));
}
BENCHMARK(BM_SanitizeForeignXrayVsDeepCopy)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
