#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::detail {

KeyTable keySet(std::initializer_list<const char*> names) {
  KeyTable table;
  for (const char* name : names)
    table.insert(QString::fromLatin1(name));
  return table;
}

QJsonObject keepKeys(const QJsonObject& object, const KeyTable& table, const QString& path,
                     Warnings* warnings) {
  // Usually every member stays: the object is then returned as it is.
  QJsonObject kept = object;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (table.contains(it.key().toLower()))
      continue;
    if (warnings)
      warnings->append(path + u'.' + it.key());
    kept.remove(it.key());
  }
  return kept;
}

void editObject(QJsonObject& config, const QString& name,
                const std::function<QJsonObject(const QJsonObject&)>& edit) {
  const QString key = keyCI(config, name);
  if (key.isNull() || !config.value(key).isObject())
    return;
  config.insert(key, edit(config.value(key).toObject()));
}

void editArray(QJsonObject& config, const QString& name,
               const std::function<QJsonObject(const QJsonObject&, qsizetype)>& edit) {
  const QString key = keyCI(config, name);
  if (key.isNull() || !config.value(key).isArray())
    return;
  QJsonArray array = config.value(key).toArray();
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (array.at(i).isObject())
      array.replace(i, edit(array.at(i).toObject(), i));
  }
  config.insert(key, array);
}

}  // namespace davad::detail
