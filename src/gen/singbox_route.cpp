#include "gen/singbox_rules.h"
#include "model/jsonwrite.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen::detail {

std::optional<QJsonObject> routeRule(const RuleItems& items, const QJsonObject& action) {
  QJsonObject rule;
  const auto add = [&rule](const QString& key, const QStringList& list) {
    if (!list.isEmpty())
      rule.insert(key, jsonwrite::stringArray(list));
  };
  add(u"domain"_s, items.domainFull);
  add(u"domain_suffix"_s, items.domainSuffix);
  add(u"domain_keyword"_s, items.domainKeyword);
  add(u"domain_regex"_s, items.domainRegex);
  add(u"ip_cidr"_s, items.ipCidr);
  if (rule.isEmpty())
    return std::nullopt;
  for (auto it = action.begin(); it != action.end(); ++it)
    rule.insert(it.key(), it.value());
  return rule;
}

}  // namespace davad::gen::detail
