#include "app/settingsdiff.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

const QStringList kConnectionKeys{u"preferredCore"_s, u"mode"_s,        u"mixedPort"_s,  u"allowLan"_s,
                                  u"routing"_s,       u"rulesDirect"_s, u"rulesProxy"_s, u"rulesBlock"_s,
                                  u"dnsRemote"_s,     u"dnsDirect"_s,   u"ipv6"_s,       u"tunStack"_s,
                                  u"tunMtu"_s,        u"logLevel"_s,    u"proxyUser"_s,  u"proxyPass"_s};

const QStringList kTunOnlyKeys{u"appMode"_s, u"apps"_s};

QStringList changedSettingKeys(const AppSettings& before, const AppSettings& after) {
  const QJsonObject old = before.toJson();
  const QJsonObject updated = after.toJson();
  QStringList changed;
  for (auto it = updated.begin(); it != updated.end(); ++it) {
    if (old.value(it.key()) != it.value())
      changed << it.key();
  }
  return changed;
}

bool changeNeedsRestart(const QStringList& changedKeys, const QString& activeMode) {
  const auto any = [&](const QStringList& keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const QString& key) { return changedKeys.contains(key); });
  };
  return any(kConnectionKeys) || (activeMode == connmode::tun && any(kTunOnlyKeys));
}

}  // namespace davad
