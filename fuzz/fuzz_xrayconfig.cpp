#include "gen/errors.h"
#include "gen/xray_config.h"
#include "gen/xray_foreign.h"
#include "model/models.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

// A stored profile, own Xray configuration included, either yields a
// configuration whose only inbound is the local one and whose sections are
// the known ones, or is refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject())
    return 0;
  const Profile profile = Profile::fromJson(document.object());
  GenEnv env;
  env.metricsPort = 10085;
  env.xrayGeoData = true;
  QJsonObject config;
  try {
    config = gen::xrayConfig(profile, AppSettings(), env, false, u"eth0"_s);
  } catch (const UnsupportedProfile&) {
    return 0;
  }
  const QJsonArray inbounds = config.value(u"inbounds"_s).toArray();
  if (inbounds.size() != 1 || inbounds.first()[u"tag"_s] != u"mixed-in"_s)
    std::abort();
  static const QStringList added = {u"inbounds"_s, u"log"_s, u"stats"_s, u"metrics"_s};
  for (const QString& key : config.keys()) {
    if (!gen::foreignTopLevel().contains(key) && !added.contains(key))
      std::abort();
  }
  return 0;
}
