#include "import/configcheck.h"

#include "model/util_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

std::optional<QString> configKeyProblem(const QJsonValue& value) {
  if (value.isArray()) {
    for (const QJsonValue& element : value.toArray())
      if (std::optional<QString> problem = configKeyProblem(element))
        return problem;
    return std::nullopt;
  }
  if (!value.isObject())
    return std::nullopt;
  const QJsonObject object = value.toObject();
  QSet<QString> seen;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key();
    for (const QChar c : key)
      if (c.unicode() < 0x20 || c.unicode() > 0x7E)
        return u"Недопустимое имя поля в конфигурации"_s;
    const QString lower = key.toLower();
    if (seen.contains(lower))
      return u"Повторяющееся поле «%1» в конфигурации"_s.arg(lower.left(40));
    seen.insert(lower);
    // No core knows a protocol spelled outside printable ASCII; the filter refuses it.
    if (lower == "protocol"_L1 && it.value().isString()) {
      for (const QChar c : it.value().toString())
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
          return u"Недопустимый протокол в конфигурации"_s;
    }
    if (std::optional<QString> problem = configKeyProblem(it.value()))
      return problem;
  }
  return std::nullopt;
}

bool hasOutboundWithoutProtocol(const QJsonObject& config) {
  const QJsonValue outbounds = config.value("outbounds"_L1);
  if (!outbounds.isArray())
    return false;
  for (const QJsonValue& element : outbounds.toArray()) {
    const QJsonObject outbound = element.toObject();
    const QString key = keyCI(outbound, u"protocol"_s);
    if (key.isNull() || outbound.value(key).toString().isEmpty())
      return true;
  }
  return false;
}

bool hasControlCharacter(const QString& address) {
  for (const QChar c : address)
    if (c.category() == QChar::Other_Control)
      return true;
  return false;
}

}  // namespace davad
