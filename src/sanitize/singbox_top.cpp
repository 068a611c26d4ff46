#include "sanitize/guards_p.h"
#include "sanitize/singbox_p.h"

#include "model/dart_text.h"

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

void rebuildLog(QJsonObject& config) {
  static const QSet<QString> levels{u"trace"_s, u"debug"_s, u"info"_s, u"warn"_s, u"error"_s, u"fatal"_s};
  QString level = dart::toLower(valueCI(config.value(u"log"_s).toObject(), u"level"_s).toString());
  if (!levels.contains(level))
    level = u"warn"_s;
  config.insert(u"log"_s, QJsonObject{{u"level"_s, level}, {u"timestamp"_s, true}});
}

}  // namespace

bool sanitizeSingbox(QJsonObject& config, const QString& appDir, QString* error) {
  if (!checkJsonKeys(config, error, 0))
    return false;
  static const QSet<QString> allowedTop{u"log"_s,       u"dns"_s,   u"inbounds"_s,    u"outbounds"_s,
                                        u"endpoints"_s, u"route"_s, u"experimental"_s};
  config = keepKeysLowered(config, allowedTop);
  rebuildLog(config);
  if (!sanitizeSingboxInbounds(config, error) || !sanitizeSingboxOutbounds(config, error) ||
      !sanitizeSingboxEndpoints(config, error) || !sanitizeSingboxDns(config, error) ||
      !sanitizeSingboxExperimental(config, error) || !sanitizeSingboxRoute(config, appDir, error) ||
      !sanitizeSingboxProbes(config, error))
    return false;
  config = scrubObject(config);
  return true;
}

void removeKeysCI(QJsonObject& object, const QSet<QString>& keys) {
  const QStringList names = object.keys();
  for (const QString& name : names) {
    if (keys.contains(name.toLower()))
      object.remove(name);
  }
}

QJsonObject keepKeysLowered(const QJsonObject& object, const QSet<QString>& allowed) {
  QJsonObject kept;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString lower = it.key().toLower();
    if (allowed.contains(lower))
      kept.insert(lower, it.value());
  }
  return kept;
}

}  // namespace davad::detail
