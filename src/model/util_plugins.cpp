#include "model/util_plugins.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

const QHash<QString, QSet<QString>>& pluginOptionKeys() {
  static const QHash<QString, QSet<QString>> table = {
      {u"obfs-local"_s, {u"obfs"_s, u"obfs-host"_s}},
      {u"v2ray-plugin"_s, {u"mode"_s, u"tls"_s, u"host"_s, u"path"_s, u"mux"_s}},
  };
  return table;
}

}  // namespace

bool isKnownSingboxPlugin(const QString& plugin) {
  return pluginOptionKeys().contains(plugin);
}

QString safePluginOpts(const QString& plugin, const QString& opts) {
  const auto entry = pluginOptionKeys().constFind(plugin);
  if (entry == pluginOptionKeys().cend())
    return {};
  QStringList kept;
  for (const QString& part : opts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // A backslash escapes separators in SIP003 options; such a part cannot be checked safely.
    if (part.contains(QLatin1Char('\\')))
      continue;
    if (entry->contains(part.section(QLatin1Char('='), 0, 0)))
      kept.append(part);
  }
  return kept.join(QLatin1Char(';'));
}

}  // namespace davad
