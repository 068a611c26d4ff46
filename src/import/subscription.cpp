#include "import/subscription.h"

#include "import/configcheck.h"
#include "import/jsonconfigs.h"
#include "import/links.h"
#include "model/dart_json.h"
#include "model/dart_text.h"
#include "model/errors.h"
#include "model/sharedparts.h"
#include "model/util_base64.h"
#include "model/util_text.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

ParsedBody refused(const QString& message) {
  ParsedBody result;
  result.errors.append(message);
  return result;
}

bool startsLikeJson(const QString& text) {
  return text.startsWith(u'{') || text.startsWith(u'[');
}

// Adds the profile of one link, or the reason it failed. Returns false when
// the link's scheme is not one we handle.
bool addLink(const QString& link, const QString& groupId, ParsedBody& result) {
  try {
    if (auto profile = parseLink(link, groupId)) {
      result.profiles.append(*std::move(profile));
      return true;
    }
    return false;
  } catch (const FormatError& error) {
    result.errors.append(error.message);
  } catch (...) {
    result.errors.append(u"Не удалось разобрать строку"_s);
  }
  return true;
}

void fromJsonObject(const QJsonObject& object, const QString& groupId, ParsedBody& result, int index) {
  if (isXrayConfig(object)) {
    auto profile = profileFromXrayConfig(object, groupId, index);
    if (profile && hasControlCharacter(profile->server))
      result.errors.append(u"Недопустимый адрес исходящего Xray"_s);
    else if (const auto problem = profile ? configKeyProblem(object) : std::nullopt)
      result.errors.append(*problem);
    else if (profile && hasOutboundWithoutProtocol(object))
      result.errors.append(u"Недопустимый протокол в конфигурации"_s);
    else if (profile)
      result.profiles.append(*std::move(profile));
    else
      result.errors.append(u"В конфиге Xray нет прокси-сервера"_s);
    return;
  }
  if (isSingboxConfig(object)) {
    QList<QString> messages;
    const QList<Profile> profiles = profilesFromSingboxConfig(object, groupId, &messages);
    result.errors.append(messages);
    if (profiles.isEmpty() && messages.isEmpty())
      result.errors.append(u"В конфиге sing-box нет прокси-серверов"_s);
    result.profiles.append(profiles);
    return;
  }
  result.errors.append(u"Неизвестный формат JSON"_s);
}

ParsedBody parseJsonBody(const QString& text, const QString& groupId) {
  if (jsonNestingDepth(text) > kMaxJsonDepth)
    return refused(u"Слишком глубокая вложенность JSON (больше %1 уровней)"_s.arg(kMaxJsonDepth));
  const std::optional<QJsonValue> decoded = dart::jsonDecode(text);
  if (!decoded)
    return refused(u"Повреждённый JSON"_s);

  ParsedBody result;
  if (decoded->isArray()) {
    const QJsonArray elements = decoded->toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
      const QJsonValue element = elements.at(i);
      if (element.isString())
        addLink(element.toString(), groupId, result);
      else if (element.isObject())
        fromJsonObject(element.toObject(), groupId, result, int(i));
    }
  } else if (decoded->isObject()) {
    fromJsonObject(decoded->toObject(), groupId, result, 0);
  } else {
    result.errors.append(u"Неизвестный формат JSON"_s);
  }
  dedupeProfileIds(result.profiles);
  return result;
}

// A "proxies:" key alone on its line, at the line's start, marks a Clash YAML file.
bool hasClashProxiesLine(const QString& text) {
  const QString key = u"proxies:"_s;
  for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
    if (at > 0 && !dart::isLineTerminator(text.at(at - 1).unicode()))
      continue;
    qsizetype end = at + key.size();
    while (end < text.size() && dart::isRegexSpace(text.at(end).unicode()) &&
           !dart::isLineTerminator(text.at(end).unicode()))
      ++end;
    if (end == text.size() || dart::isLineTerminator(text.at(end).unicode()))
      return true;
  }
  return false;
}

ParsedBody parseLineList(const QString& text, const QString& groupId) {
  ParsedBody result;
  bool unsupported = false;
  const QStringList lines = dart::splitLines(text);
  result.profiles.reserve(lines.size());
  for (const QString& rawLine : lines) {
    const QString line = dart::trim(rawLine);
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith("//"_L1))
      continue;
    if (!addLink(line, groupId, result))
      unsupported = true;
  }
  if (unsupported && result.profiles.isEmpty() && result.errors.isEmpty())
    result.errors.append(u"Не найдено ни одной поддерживаемой ссылки"_s);
  dedupeProfileIds(result.profiles);
  return result;
}

ParsedBody parseBody(const QString& body, const QString& groupId) {
  QString text = dart::trim(body);
  if (text.isEmpty())
    return refused(u"Пустой ответ"_s);
  if (startsLikeJson(text))
    return parseJsonBody(text, groupId);
  if (text.startsWith(u'<'))
    return refused(u"Сервер вернул HTML-страницу вместо подписки"_s);

  if (!text.contains("://"_L1)) {
    if (const std::optional<QString> decoded = tryB64(text)) {
      text = dart::trim(*decoded);
      if (startsLikeJson(text))
        return parseJsonBody(text, groupId);
    }
  }
  if (hasClashProxiesLine(text))
    return refused(
        u"Формат Clash YAML не поддерживается — нужна подписка в base64, Xray JSON или sing-box JSON"_s);
  return parseLineList(text, groupId);
}

}  // namespace

ParsedBody parseSubscriptionBody(const QString& body, const QString& groupId) {
  ParsedBody parsed = parseBody(body, groupId);
  // A provider's servers mostly carry the same TLS and transport settings.
  shareEqualParts(parsed.profiles);
  return parsed;
}

void dedupeIds(QStringList& ids) {
  QSet<QString> incoming;
  incoming.reserve(ids.size());
  for (const QString& id : std::as_const(ids))
    incoming.insert(id);
  // The usual case, no id repeated: nothing to rename.
  if (incoming.size() == ids.size())
    return;

  QSet<QString> used;
  used.reserve(ids.size());
  QHash<QString, qint64> next;
  next.reserve(ids.size());
  for (QString& slot : ids) {
    const QString id = slot;
    const auto found = next.find(id);
    if (found == next.end() && !used.contains(id)) {
      used.insert(id);
      next.insert(id, 1);
      continue;
    }
    qint64 n = found == next.end() ? 1 : *found;
    QString candidate = id + u'-' + QString::number(n);
    while (used.contains(candidate) || incoming.contains(candidate))
      candidate = id + u'-' + QString::number(++n);
    slot = candidate;
    used.insert(candidate);
    next.insert(id, n + 1);
  }
}

void dedupeProfileIds(QList<Profile>& profiles) {
  // The usual case, no id repeated, is told without a list of the ids.
  QSet<QString> distinct;
  distinct.reserve(profiles.size());
  for (const Profile& profile : std::as_const(profiles))
    distinct.insert(profile.id);
  if (distinct.size() == profiles.size())
    return;

  QStringList ids;
  ids.reserve(profiles.size());
  for (const Profile& profile : std::as_const(profiles))
    ids.append(profile.id);
  dedupeIds(ids);
  for (qsizetype i = 0; i < profiles.size(); ++i) {
    if (profiles.at(i).id != ids.at(i))
      profiles[i].id = ids.at(i);
  }
}

}  // namespace davad
