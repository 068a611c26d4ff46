#include "sanitize/guards.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

constexpr int kMaxDepth = 64;

bool isPrintableAsciiKey(const QString& key) {
  for (const QChar c : key) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E)
      return false;
  }
  return true;
}

bool isDangerousKey(const QString& key) {
  static const QSet<QString> exact{u"output"_s,
                                   u"masterkeylog"_s,
                                   u"certificatefile"_s,
                                   u"keyfile"_s,
                                   u"cache_file"_s,
                                   u"external_ui"_s,
                                   u"external_ui_download_url"_s,
                                   u"external_ui_download_detour"_s,
                                   u"access"_s,
                                   u"error"_s,
                                   u"dnslog"_s,
                                   u"set_system_proxy"_s,
                                   u"extra_args"_s,
                                   u"torrc"_s,
                                   u"executable"_s,
                                   u"netns"_s};
  static const QList<QString> endings{u"_path"_s, u"_paths"_s, u"_directory"_s, u"_file"_s, u"_dir"_s};
  const QString lower = key.toLower();
  if (exact.contains(lower))
    return true;
  for (const QString& ending : endings) {
    if (lower.endsWith(ending))
      return true;
  }
  return false;
}

}  // namespace

bool checkJsonKeys(const QJsonValue& value, QString* error, int depth) {
  if (depth > kMaxDepth)
    return refuse(error, u"Слишком глубокая вложенность конфигурации"_s);
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
      if (!checkJsonKeys(element, error, depth + 1))
        return false;
    }
    return true;
  }
  if (!value.isObject())
    return true;
  const QJsonObject object = value.toObject();
  QSet<QString> seen;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key();
    if (!isPrintableAsciiKey(key))
      return refuse(error, u"Недопустимое имя поля в конфигурации"_s);
    const QString lower = key.toLower();
    if (seen.contains(lower))
      return refuse(error, u"Повторяющееся поле «%1» в конфигурации"_s.arg(quoted(lower)));
    seen.insert(lower);
    if (!checkJsonKeys(it.value(), error, depth + 1))
      return false;
  }
  return true;
}

QString keyCI(const QJsonObject& object, const QString& name) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key().toLower() == name)
      return it.key();
  }
  return QString();
}

QJsonValue valueCI(const QJsonObject& object, const QString& name) {
  const QString key = keyCI(object, name);
  return key.isNull() ? QJsonValue(QJsonValue::Undefined) : object.value(key);
}

QJsonObject scrubObject(const QJsonObject& object) {
  QJsonObject cleaned;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!isDangerousKey(it.key()))
      cleaned.insert(it.key(), scrub(it.value()));
  }
  return cleaned;
}

QJsonValue scrub(const QJsonValue& value) {
  if (value.isObject())
    return scrubObject(value.toObject());
  if (value.isArray()) {
    QJsonArray cleaned;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
      cleaned.append(scrub(element));
    return cleaned;
  }
  return value;
}

QList<QString> textsOf(const QJsonValue& value) {
  QList<QString> texts;
  if (value.isString())
    texts.append(value.toString());
  const QJsonArray array = value.toArray();
  for (const QJsonValue& element : array) {
    if (element.isString())
      texts.append(element.toString());
  }
  return texts;
}

QString quoted(const QString& value) {
  return value.left(40);
}

bool refuse(QString* error, const QString& message) {
  if (error)
    *error = message;
  return false;
}

}  // namespace davad::detail
