#include "import/jsonconfigs.h"
#include "import/singboxitem.h"
#include "model/dart_json.h"
#include "model/util_plugins.h"
#include "model/util_text.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

bool namesLocalPath(const QString& key) {
  return key == "executable_path"_L1 || key == "extra_args"_L1 || key == "netns"_L1 ||
         key.endsWith("_path"_L1) || key.endsWith("_paths"_L1);
}

bool hasLocalPath(const QJsonValue& value) {
  if (value.isArray()) {
    for (const QJsonValue& element : value.toArray()) {
      if (hasLocalPath(element))
        return true;
    }
  }
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (namesLocalPath(it.key()) || hasLocalPath(it.value()))
        return true;
    }
  }
  return false;
}

// A cleaned item never names a local file, never keeps "domain_strategy" and
// only ever carries a plugin that sing-box may run.
void checkCleaned(const QJsonObject& item) {
  if (hasLocalPath(item) || item.contains("domain_strategy"_L1))
    std::abort();
  if (item.contains("plugin"_L1) && !isKnownSingboxPlugin(item.value("plugin"_L1).toString()))
    std::abort();
}

void sanitizeEveryWay(const QJsonObject& item) {
  for (const auto& [isEndpoint, inChain] : {std::pair{false, false}, {false, true}, {true, false}}) {
    const QJsonObject before = item;
    try {
      const auto [section, cleaned] = sanitizeSingboxItem(item, isEndpoint, inChain);
      checkCleaned(cleaned);
      if (section != "outbound"_L1 && section != "endpoint"_L1)
        std::abort();
    } catch (const SingboxSanitizeError& error) {
      if (error.message.isEmpty())
        std::abort();
    }
    if (item != before)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  if (jsonNestingDepth(text) > 64)
    return 0;
  const std::optional<QJsonValue> decoded = dart::jsonDecode(text);
  if (!decoded || !decoded->isObject())
    return 0;
  const QJsonObject config = decoded->toObject();

  if (isXrayConfig(config)) {
    if (const auto profile = profileFromXrayConfig(config, u"g"_s, 0);
        profile && profile->custom->json != config)
      std::abort();
  }
  if (isSingboxConfig(config)) {
    QList<QString> warnings;
    for (const Profile& profile : profilesFromSingboxConfig(config, u"g"_s, &warnings)) {
      checkCleaned(profile.custom->json);
      for (const QJsonValue& dep : profile.custom->deps.value_or(QJsonArray()))
        checkCleaned(dep.toObject());
    }
  }
  for (const char* list : {"outbounds", "endpoints"}) {
    for (const QJsonValue& item : config.value(QLatin1StringView(list)).toArray()) {
      if (item.isObject())
        sanitizeEveryWay(item.toObject());
    }
  }
  return 0;
}
