#include "model/util_keys.h"

#include "model/asciicase.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace davad {

// The lower-case copy is built only for keys with non-ASCII letters: the
// toolkit's case folding may turn those into ASCII ones.
bool lowerEquals(QStringView key, QStringView lower) {
  for (const QChar c : key) {
    if (c.unicode() >= 0x80)
      return key.toString().toLower() == lower;
  }
  return equalsAsciiCi(key, lower);
}

QString keyCI(const QJsonObject& object, const QString& name) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (lowerEquals(it.key(), name))
      return it.key();
  }
  return QString();
}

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

QJsonValue withoutKeysDeep(const QJsonValue& value, const std::function<bool(const QString&)>& drop) {
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    QJsonObject kept;
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (!drop(it.key()))
        kept.insert(it.key(), withoutKeysDeep(it.value(), drop));
    }
    return kept;
  }
  if (value.isArray()) {
    QJsonArray kept;
    for (const QJsonValue& element : value.toArray())
      kept.append(withoutKeysDeep(element, drop));
    return kept;
  }
  return value;
}

QJsonValue withoutXrayFileKeys(const QJsonValue& value) {
  static const QStringList fileKeys = {foldKey(u"masterKeyLog"_s), foldKey(u"certificateFile"_s),
                                       foldKey(u"keyFile"_s)};
  return withoutKeysDeep(value, [](const QString& key) { return fileKeys.contains(foldKey(key)); });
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
