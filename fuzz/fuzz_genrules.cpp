#include "gen/ruleitems.h"
#include "gen/singbox_rules.h"
#include "gen/xray_foreign.h"
#include "gen/xray_sections.h"
#include "model/dart_json.h"
#include "model/dart_text.h"

#include <cstddef>
#include <cstdint>

using namespace davad;
using namespace Qt::StringLiterals;

// User rule lines, DNS addresses and foreign rule values are free text; none may throw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString texts[] = {QString::fromUtf8(bytes),
                           QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)};
  for (const QString& text : texts) {
    const QStringList lines = dart::splitLines(text);
    const gen::RuleItems items = gen::parseRuleItems(lines);
    (void)gen::detail::routeRule(items, {{u"outbound"_s, u"direct"_s}});
    for (const QString& line : lines) {
      (void)gen::dnsServer(line, u"dns-remote"_s, u"proxy"_s);
      (void)gen::xrayDns(line, u"1.1.1.1"_s);
      (void)gen::isUnsafeExtValue(line);
      (void)gen::boundProbeInterval(line);
    }
    if (const std::optional<QJsonValue> json = dart::jsonDecode(text); json && json->isObject()) {
      Profile profile;
      profile.custom = CustomConfig{CoreKind::Xray, u"config"_s, json->toObject(), std::nullopt};
      (void)profileServerHosts(profile);
      QJsonObject object = json->toObject();
      (void)gen::filterExtValues(object);
    }
  }
  return 0;
}
