#include "gen/singbox_config.h"

#include <benchmark/benchmark.h>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

Profile typicalProfile() {
  Profile profile;
  profile.protocol = proto::vless;
  profile.server = u"node1.example.org"_s;
  profile.port = 443;
  profile.uuid = u"b831381d-6324-4d53-ad4f-8cda48b30811"_s;
  profile.flow = u"xtls-rprx-vision"_s;
  TlsOptions tls;
  tls.sni = u"cdn.example.org"_s;
  tls.fp = u"chrome"_s;
  tls.pbk = u"jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0"_s;
  tls.sid = u"ab12"_s;
  profile.tls = tls;
  return profile;
}

gen::SingboxBuild typicalBuild() {
  gen::SingboxBuild build;
  build.tun = true;
  build.settings.routing = routing::bypassRu;
  build.settings.rulesDirect = {u"bank.example"_s, u"*.gov.example"_s, u"10.20.0.0/16"_s};
  build.settings.rulesProxy = {u"full:chat.example"_s, u"keyword:video"_s};
  build.settings.rulesBlock = {u"ads.example"_s, u"regexp:^tracker[0-9]+"_s};
  build.settings.appMode = appmode::exclude;
  build.settings.apps = {u"steam.exe"_s, u"game.exe"_s};
  build.env.clashPort = 39001;
  build.env.clashSecret = u"0123456789abcdef0123456789abcdef"_s;
  build.env.ruleSets = {{u"geoip-ru"_s, u"C:/app/cores/geoip-ru.srs"_s},
                        {u"geosite-category-ru"_s, u"C:/app/cores/geosite-category-ru.srs"_s}};
  return build;
}

void BM_SingboxConfig(benchmark::State& state) {
  const Profile profile = typicalProfile();
  const gen::SingboxBuild build = typicalBuild();
  for (auto _ : state)
    benchmark::DoNotOptimize(gen::singboxConfig(gen::singboxProxy(profile, u"proxy"_s), build));
}
BENCHMARK(BM_SingboxConfig)->Unit(benchmark::kMicrosecond);

}  // namespace
