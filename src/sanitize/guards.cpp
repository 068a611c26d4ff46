#include "sanitize/guards_p.h"

#include "model/asciicase.h"
#include "model/util_text.h"

#include <QJsonArray>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

constexpr qsizetype kSmallObject = 16;

bool isPrintableAsciiKey(const QString& key) {
  for (const QChar c : key) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E)
      return false;
  }
  return true;
}

bool isDangerousLowerKey(QStringView lower) {
  static constexpr QLatin1StringView exact[] = {"output"_L1,
                                                "masterkeylog"_L1,
                                                "certificatefile"_L1,
                                                "keyfile"_L1,
                                                "cache_file"_L1,
                                                "external_ui"_L1,
                                                "external_ui_download_url"_L1,
                                                "external_ui_download_detour"_L1,
                                                "access"_L1,
                                                "error"_L1,
                                                "dnslog"_L1,
                                                "set_system_proxy"_L1,
                                                "extra_args"_L1,
                                                "torrc"_L1,
                                                "executable"_L1,
                                                "netns"_L1};
  static constexpr QLatin1StringView endings[] = {"_path"_L1, "_paths"_L1, "_directory"_L1, "_file"_L1,
                                                  "_dir"_L1};
  for (const QLatin1StringView name : exact) {
    if (lower == name)
      return true;
  }
  for (const QLatin1StringView ending : endings) {
    if (lower.endsWith(ending))
      return true;
  }
  return false;
}

// Keys are short ASCII names: those are lowered on the stack.
bool isDangerousKey(QStringView key) {
  QVarLengthArray<char16_t, 64> lowered;
  for (const QChar c : key) {
    if (c.unicode() >= 0x80)
      return isDangerousLowerKey(key.toString().toLower());
    lowered.append(asciiLower(c.unicode()));
  }
  return isDangerousLowerKey(QStringView(lowered.constData(), lowered.size()));
}

// The scrubbed copy of `value`, or nothing when the scrub would leave it as it is.
std::optional<QJsonValue> scrubbedValue(const QJsonValue& value);

std::optional<QJsonObject> scrubbedObject(const QJsonObject& object) {
  std::optional<QJsonObject> changed;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (isDangerousKey(it.key())) {
      if (!changed)
        changed = object;
      changed->remove(it.key());
    } else if (std::optional<QJsonValue> child = scrubbedValue(it.value())) {
      if (!changed)
        changed = object;
      changed->insert(it.key(), *child);
    }
  }
  return changed;
}

std::optional<QJsonValue> scrubbedValue(const QJsonValue& value) {
  if (value.isObject()) {
    if (std::optional<QJsonObject> object = scrubbedObject(value.toObject()))
      return QJsonValue(*object);
    return std::nullopt;
  }
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    std::optional<QJsonArray> changed;
    for (qsizetype i = 0; i < array.size(); ++i) {
      if (std::optional<QJsonValue> element = scrubbedValue(array.at(i))) {
        if (!changed)
          changed = array;
        changed->replace(i, *element);
      }
    }
    if (changed)
      return QJsonValue(*changed);
  }
  return std::nullopt;
}

}  // namespace

bool checkJsonKeys(const QJsonValue& value, QString* error, int depth) {
  if (depth > kMaxJsonDepth)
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
  // Small objects compare each key with those before it, all of them
  // printable ASCII by then; large ones keep a table of lower-case keys.
  const QJsonObject object = value.toObject();
  const bool small = object.size() <= kSmallObject;
  QVarLengthArray<QString, kSmallObject> seen;
  QSet<QString> seenLower;
  if (!small)
    seenLower.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key();
    if (!isPrintableAsciiKey(key))
      return refuse(error, u"Недопустимое имя поля в конфигурации"_s);
    const bool repeated =
        small ? std::any_of(seen.begin(), seen.end(),
                            [&](const QString& earlier) { return equalsAsciiCi(earlier, key); })
              : seenLower.contains(key.toLower());
    if (repeated)
      return refuse(error, u"Повторяющееся поле «%1» в конфигурации"_s.arg(quoted(key.toLower())));
    if (small)
      seen.append(key);
    else
      seenLower.insert(key.toLower());
    if (!checkJsonKeys(it.value(), error, depth + 1))
      return false;
  }
  return true;
}

QJsonValue valueCI(const QJsonObject& object, const QString& name) {
  const QString key = keyCI(object, name);
  return key.isNull() ? QJsonValue(QJsonValue::Undefined) : object.value(key);
}

// Most configurations hold nothing to scrub: only the branches that change are copied.
QJsonObject scrubObject(const QJsonObject& object) {
  return scrubbedObject(object).value_or(object);
}

QJsonValue scrub(const QJsonValue& value) {
  return scrubbedValue(value).value_or(value);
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
