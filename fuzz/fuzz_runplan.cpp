#include "gen/corechoice.h"
#include "gen/errors.h"
#include "gen/runplan.h"
#include "import/subscription.h"
#include "sanitize/sanitize.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr int kProfilesPerInput = 4;

// The cores folder with both rule-set files, and a connection's environment.
struct Machine {
  QTemporaryDir cores;
  GenEnv env;

  Machine() {
    env.clashPort = 9090;
    env.clashSecret = u"0123456789abcdef0123456789abcdef"_s;
    env.metricsPort = 9091;
    env.xrayGeoData = true;
    for (const QString& tag : {u"geoip-ru"_s, u"geosite-category-ru"_s}) {
      QFile file(QDir(cores.path()).filePath(tag + u".srs"_s));
      if (!file.open(QIODevice::WriteOnly))
        std::abort();
      env.ruleSets.insert(tag, file.fileName());
    }
  }
};

[[noreturn]] void fail(const Profile& profile, const QJsonObject& config, const QString& problem) {
  std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(profile.name), qPrintable(problem),
               QJsonDocument(config).toJson().constData());
  std::abort();
}

// What the filter says of one configuration: empty when it passes unchanged
// without warnings.
QString verdict(const CoreProcessSpec& process, const QString& appDir, bool mayClean) {
  QJsonObject config = process.config;
  QString error;
  QList<QString> warnings;
  if (!sanitizeConfig(process.core, config, appDir, &error, &warnings))
    return u"refused: "_s + error;
  if (mayClean)
    return {};
  if (!warnings.isEmpty())
    return u"warnings: "_s + warnings.join(u", "_s);
  if (config != process.config)
    return u"changed: "_s + QString::fromUtf8(QJsonDocument(config).toJson());
  return {};
}

// A whole foreign Xray configuration may hold what the filter refuses (an
// outbound protocol it does not run, say). Such a refusal must come from the
// user's own sections: without the sections the builder adds, the filter
// must still refuse the configuration.
bool refusalIsUsersOwn(const CoreProcessSpec& process, const QString& appDir) {
  QJsonObject own = process.config;
  for (const QString& added : {u"inbounds"_s, u"log"_s, u"stats"_s, u"metrics"_s})
    own.remove(added);
  QString error;
  QList<QString> warnings;
  return !sanitizeConfig(process.core, own, appDir, &error, &warnings);
}

// A plain SOCKS5 server both cores run: when its plan does not pass, the
// settings themselves are what the filter answers (a private DNS-over-TLS
// host, an unknown TUN stack), not anything imported.
bool settingsPass(const AppSettings& settings, const Machine& machine) {
  Profile socks;
  socks.protocol = proto::socks;
  socks.server = u"192.0.2.1"_s;
  socks.port = 1080;
  try {
    for (const CoreProcessSpec& process : buildRunPlan(socks, settings, machine.env).processes)
      if (!verdict(process, machine.cores.path(), false).isEmpty())
        return false;
  } catch (const UnsupportedProfile&) {
    return false;
  }
  return true;
}

}  // namespace

// The first line is a settings patch (a JSON object), the rest a subscription
// body. Every imported profile is planned on each core that supports it, as a
// proxy and as a tunnel; every configuration must pass the filter unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype newline = input.indexOf(u'\n');
  const QJsonObject patch = QJsonDocument::fromJson(input.left(newline < 0 ? 0 : newline).toUtf8()).object();
  const AppSettings settings = AppSettings().patched(patch);
  const ParsedBody parsed = parseSubscriptionBody(newline < 0 ? input : input.mid(newline + 1), u"g"_s);

  for (const Profile& profile : parsed.profiles.mid(0, kProfilesPerInput)) {
    for (CoreKind core : supportedCores(profile)) {
      for (const QString& mode : {connmode::proxy, connmode::tun}) {
        const AppSettings run =
            settings.patched(QJsonObject{{u"preferredCore"_s, coreId(core)}, {u"mode"_s, mode}});
        if (!settingsPass(run, machine))
          continue;
        RunPlan plan;
        try {
          plan = buildRunPlan(profile, run, machine.env);
        } catch (const UnsupportedProfile&) {
          continue;
        }
        // Whole foreign Xray configurations are the user's own: the filter may
        // clean them, and refuse what the user brought.
        const bool ownXray = profile.custom && profile.custom->core == CoreKind::Xray;
        for (const CoreProcessSpec& process : plan.processes) {
          const QString problem = verdict(process, machine.cores.path(), ownXray);
          if (problem.isEmpty())
            continue;
          if (ownXray && problem.startsWith(u"refused: "_s) &&
              refusalIsUsersOwn(process, machine.cores.path()))
            continue;
          fail(profile, process.config, problem);
        }
      }
    }
  }
  return 0;
}
