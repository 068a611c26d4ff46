#include "gen/runplan.h"

#include "gen/corechoice.h"
#include "gen/ruleitems.h"
#include "gen/singbox_config.h"
#include "gen/singbox_outbound.h"
#include "gen/xray_config.h"

using namespace Qt::StringLiterals;

namespace davad {
namespace {

const QString kMain = u"main"_s;
const QString kFront = u"front"_s;
const QString kProxyTag = u"proxy"_s;

QList<CoreProcessSpec> singboxAlone(const Profile& profile, const AppSettings& settings, const GenEnv& env,
                                    bool tun) {
  const gen::SingboxProxy proxy = gen::singboxProxy(profile, kProxyTag);
  gen::SingboxBuild build;
  build.settings = settings;
  build.env = env;
  build.tun = tun;
  return {{CoreKind::SingBox, kMain, gen::singboxConfig(proxy, build)}};
}

// Xray cannot carry the tunnel itself: a sing-box front owns the TUN interface
// and hands everything to Xray's mixed listener, which then must stay on loopback.
QList<CoreProcessSpec> xrayBehindFront(const Profile& profile, const AppSettings& settings,
                                       const GenEnv& env) {
  AppSettings xraySettings = settings;
  xraySettings.allowLan = false;
  GenEnv xrayEnv;
  xrayEnv.platform = env.platform;
  xrayEnv.metricsPort = env.metricsPort;
  xrayEnv.ruleSets = env.ruleSets;
  xrayEnv.xrayGeoData = env.xrayGeoData;

  gen::SingboxBuild front;
  front.settings = settings;
  front.env = env;
  front.tun = true;
  front.mixedInbound = false;
  front.directProcesses = {u"xray.exe"_s, u"xray"_s};
  front.serverHosts = profileServerHosts(profile);
  const gen::SingboxProxy upstream =
      gen::singboxSocksUpstream(settings.mixedPort, settings.proxyUser, settings.proxyPass);
  const QJsonObject frontConfig = gen::singboxConfig(upstream, front);

  const QJsonObject mainConfig = gen::xrayConfig(profile, xraySettings, xrayEnv, false, env.bindInterface);
  return {{CoreKind::Xray, kMain, mainConfig}, {CoreKind::SingBox, kFront, frontConfig}};
}

}  // namespace

RunPlan buildRunPlan(const Profile& profile, const AppSettings& settings, const GenEnv& env) {
  RunPlan plan;
  plan.core = pickCore(profile, settings.preferredCore);
  plan.tun = settings.mode == connmode::tun;
  plan.mixedPort = settings.mixedPort;
  if (plan.core == CoreKind::SingBox)
    plan.processes = singboxAlone(profile, settings, env, plan.tun);
  else if (!plan.tun)
    plan.processes = {{CoreKind::Xray, kMain, gen::xrayConfig(profile, settings, env, false, std::nullopt)}};
  else
    plan.processes = xrayBehindFront(profile, settings, env);
  return plan;
}

}  // namespace davad
