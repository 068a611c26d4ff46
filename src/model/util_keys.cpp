#include "model/util_keys.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace davad {

QString foldKey(const QString& key) {
  QString folded = key;
  for (QChar& c : folded) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
      c = QChar(char16_t(u - u'A' + u'a'));
    else if (u == 0x212A)
      c = QLatin1Char('k');
    else if (u == 0x017F)
      c = QLatin1Char('s');
  }
  return folded;
}

void removeKeyFolded(QJsonObject& object, const QString& key) {
  const QString folded = foldKey(key);
  const QStringList keys = object.keys();
  for (const QString& k : keys) {
    if (foldKey(k) == folded)
      object.remove(k);
  }
}

QJsonValue withoutXrayFileKeys(const QJsonValue& value) {
  static const QStringList fileKeys = {u"masterKeyLog"_s, u"certificateFile"_s, u"keyFile"_s};
  if (value.isObject()) {
    QJsonObject copy = value.toObject();
    for (const QString& key : fileKeys)
      removeKeyFolded(copy, key);
    for (auto it = copy.begin(); it != copy.end(); ++it) {
      const QJsonValue member = it.value();
      if (member.isObject() || member.isArray())
        it.value() = withoutXrayFileKeys(member);
    }
    return copy;
  }
  if (value.isArray()) {
    QJsonArray copy;
    for (const QJsonValue& element : value.toArray())
      copy.append(withoutXrayFileKeys(element));
    return copy;
  }
  return value;
}

void canonicalizeKeys(QJsonObject& object, const QList<QString>& keys) {
  for (const QString& key : keys) {
    const QString folded = foldKey(key);
    QStringList variants;
    for (const QString& k : object.keys()) {
      if (k != key && foldKey(k) == folded)
        variants.append(k);
    }
    if (variants.isEmpty())
      continue;
    if (object.contains(key) || variants.size() > 1) {
      for (const QString& v : variants)
        object.remove(v);
    } else {
      object.insert(key, object.take(variants.first()));
    }
  }
}

}  // namespace davad
