#include "import/subscription.h"

#include "import/configcheck.h"
#include "import/jsonconfigs.h"
#include "import/links.h"
#include "import/testhooks_p.h"
#include "model/dart_json.h"
#include "model/dart_text.h"
#include "model/errors.h"
#include "model/sharedparts.h"
#include "model/shareuri.h"
#include "model/util_base64.h"
#include "model/util_text.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <atomic>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

std::atomic<qint64> s_linksParsed;

ParsedBody refused(const QString& message) {
  ParsedBody result;
  result.errors.append(message);
  return result;
}

bool startsLikeJson(QStringView text) {
  return text.startsWith(u'{') || text.startsWith(u'[');
}

// `view` as a string: `whole` itself when the view covers it, else a copy.
QString toString(QStringView view, const QString& whole) {
  return view.size() == whole.size() ? whole : view.toString();
}

// A trimmed line of a line list that holds no item.
bool isBlankOrComment(QStringView line) {
  return line.isEmpty() || line.startsWith(u'#') || line.startsWith(u"//");
}

// Reads a body's items into a ParsedBody up to the limit, and past it only
// counts them.
class BodyReader {
 public:
  BodyReader(const QString& groupId, const BodyLimit& limit) : m_groupId(groupId), m_limit(limit) {}

  bool full() const { return m_result.profiles.size() >= m_limit.max; }
  void reserve(qsizetype items) { m_result.profiles.reserve(qMin(items, m_limit.max)); }

  // Adds the profile of one link, or the reason it failed. Returns false when
  // the link's scheme is not one we handle.
  bool addLink(QStringView link);
  void addObject(const QJsonObject& object, int index);
  // The profiles read, cut to the limit, with unique ids.
  ParsedBody finish();
  // Counts the servers of `rest`, the lines past the limit, which starts
  // with a line feed: each line is told as one read past the limit would be,
  // most by the scheme of the line before alone. False, having counted
  // nothing, when a carriage return not before a line feed breaks lines.
  bool countRest(QStringView rest);

 private:
  bool counts(const QString& link) const { return !m_limit.counts || m_limit.counts(link); }
  // looksLikeShareLink, asked once for each scheme as the body spells it.
  bool isShareLink(QStringView link);
  // Past the limit: counts `link` when it is a share link the caller takes,
  // looked at in place; only one the caller judges is copied. True when counted.
  bool countLink(QStringView link);

  const QString& m_groupId;
  const BodyLimit& m_limit;
  ParsedBody m_result;
  QHash<QString, bool> m_schemes;
};

bool BodyReader::isShareLink(QStringView link) {
  const QStringView scheme = link.first(detail::shareSchemeLength(link));
  // Looked up in place, without a copy of the scheme.
  const QString key = QString::fromRawData(scheme.data(), scheme.size());
  const auto known = m_schemes.constFind(key);
  if (known != m_schemes.cend())
    return *known;
  const bool verdict = looksLikeShareLink(link.toString());
  m_schemes.insert(scheme.toString(), verdict);
  return verdict;
}

bool BodyReader::countLink(QStringView link) {
  const QStringView trimmed = dart::trimView(link);
  const bool counted = isShareLink(trimmed) && (!m_limit.counts || m_limit.counts(trimmed.toString()));
  m_result.unread += counted ? 1 : 0;
  return counted;
}

bool BodyReader::addLink(QStringView link) {
  if (full()) {
    countLink(link);
    return true;
  }
  s_linksParsed.fetch_add(1, std::memory_order_relaxed);
  try {
    if (auto profile = parseLink(link.toString(), m_groupId)) {
      if (counts(profile->source ? *profile->source : link.toString()))
        m_result.profiles.append(*std::move(profile));
      return true;
    }
    return false;
  } catch (const FormatError& error) {
    m_result.errors.append(error.message);
  } catch (...) {
    m_result.errors.append(u"Не удалось разобрать строку"_s);
  }
  return true;
}

void BodyReader::addObject(const QJsonObject& object, int index) {
  if (full()) {
    ++m_result.unread;
    return;
  }
  if (isXrayConfig(object)) {
    auto profile = profileFromXrayConfig(object, m_groupId, index);
    if (profile && hasControlCharacter(profile->server))
      m_result.errors.append(u"Недопустимый адрес исходящего Xray"_s);
    else if (const auto problem = profile ? configKeyProblem(object) : std::nullopt)
      m_result.errors.append(*problem);
    else if (profile && hasOutboundWithoutProtocol(object))
      m_result.errors.append(u"Недопустимый протокол в конфигурации"_s);
    else if (profile)
      m_result.profiles.append(*std::move(profile));
    else
      m_result.errors.append(u"В конфиге Xray нет прокси-сервера"_s);
    return;
  }
  if (isSingboxConfig(object)) {
    QList<QString> messages;
    const QList<Profile> profiles = profilesFromSingboxConfig(object, m_groupId, &messages);
    m_result.errors.append(messages);
    if (profiles.isEmpty() && messages.isEmpty())
      m_result.errors.append(u"В конфиге sing-box нет прокси-серверов"_s);
    m_result.profiles.append(profiles);
    return;
  }
  m_result.errors.append(u"Неизвестный формат JSON"_s);
}

bool BodyReader::countRest(QStringView rest) {
  // The loop below cuts lines at line feeds only and gives a line the verdict
  // of the line before when it starts with the same scheme. It counts what
  // reading on line by line would count only where no carriage return ends a
  // line by itself (forEachLine cuts there too), and only without the
  // caller's judge, whose verdict differs from link to link (a paste's judge
  // refuses a link it has seen) and which must be asked of every link.
  if (m_limit.counts || !rest.startsWith(u'\n') ||
      (rest.contains(u'\r') && rest.count(u'\r') != rest.count(u"\r\n")))
    return false;
  // The last line's scheme with "://" and its verdict: a line that starts
  // with it is neither blank nor a comment and counts as that line did.
  QStringView lastPrefix;
  bool lastVerdict = false;
  for (qsizetype start = 1; start < rest.size();) {
    qsizetype end = rest.indexOf(u'\n', start);
    if (end < 0)
      end = rest.size();
    const QStringView rawLine = rest.sliced(start, end - start);
    start = end + 1;
    if (!lastPrefix.isEmpty() && rawLine.startsWith(lastPrefix)) {
      m_result.unread += lastVerdict ? 1 : 0;
      continue;
    }
    const QStringView line = dart::trimView(rawLine);
    if (isBlankOrComment(line))
      continue;
    lastVerdict = countLink(line);
    const qsizetype schemeLength = detail::shareSchemeLength(line);
    lastPrefix = schemeLength > 0 ? line.first(schemeLength + 3) : QStringView();
  }
  return true;
}

ParsedBody BodyReader::finish() {
  // One configuration may hold many servers and go past the limit.
  if (m_result.profiles.size() > m_limit.max) {
    m_result.unread += m_result.profiles.size() - m_limit.max;
    m_result.profiles.resize(m_limit.max);
  }
  dedupeProfileIds(m_result.profiles);
  return std::move(m_result);
}

ParsedBody parseJsonBody(const QString& text, const QString& groupId, const BodyLimit& limit) {
  if (jsonNestingDepth(text) > kMaxJsonDepth)
    return refused(u"Слишком глубокая вложенность JSON (больше %1 уровней)"_s.arg(kMaxJsonDepth));
  const std::optional<QJsonValue> decoded = dart::jsonDecode(text);
  if (!decoded)
    return refused(u"Повреждённый JSON"_s);

  BodyReader reader(groupId, limit);
  if (decoded->isArray()) {
    const QJsonArray elements = decoded->toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
      const QJsonValue element = elements.at(i);
      if (element.isString())
        reader.addLink(element.toString());
      else if (element.isObject())
        reader.addObject(element.toObject(), int(i));
    }
    return reader.finish();
  }
  if (decoded->isObject()) {
    reader.addObject(decoded->toObject(), 0);
    return reader.finish();
  }
  return refused(u"Неизвестный формат JSON"_s);
}

// A "proxies:" key alone on its line, at the line's start, marks a Clash YAML file.
bool hasClashProxiesLine(QStringView text) {
  const QStringView key = u"proxies:";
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

// The lines of `text`, counted no further than `most`: a body of many
// megabytes is not read to its end for a number the limit cuts anyway.
qsizetype linesUpTo(QStringView text, qsizetype most) {
  qsizetype lines = 1;
  for (qsizetype at = text.indexOf(u'\n'); at >= 0 && lines < most; at = text.indexOf(u'\n', at + 1))
    ++lines;
  return lines;
}

ParsedBody parseLineList(QStringView text, const QString& groupId, const BodyLimit& limit) {
  BodyReader reader(groupId, limit);
  reader.reserve(linesUpTo(text, limit.max));
  bool unsupported = false;
  bool restTried = false;
  dart::forEachLine(text, [&](QStringView rawLine) {
    // Past the limit the rest is only counted, in one loop over its lines;
    // a body that loop cannot take is read on line by line.
    if (reader.full() && !restTried) {
      restTried = true;
      const qsizetype at = rawLine.data() - text.data();
      if (at > 0 && reader.countRest(text.sliced(at - 1)))
        return false;
    }
    const QStringView line = dart::trimView(rawLine);
    if (isBlankOrComment(line))
      return true;
    if (!reader.addLink(line))
      unsupported = true;
    return true;
  });
  ParsedBody result = reader.finish();
  if (unsupported && result.profiles.isEmpty() && result.errors.isEmpty())
    result.errors.append(u"Не найдено ни одной поддерживаемой ссылки"_s);
  return result;
}

ParsedBody parseBody(const QString& body, const QString& groupId, const BodyLimit& limit) {
  // Looked at through views: a body of many megabytes is not copied for its
  // surrounding blanks.
  QStringView text = dart::trimView(body);
  if (text.isEmpty())
    return refused(u"Пустой ответ"_s);
  if (startsLikeJson(text))
    return parseJsonBody(toString(text, body), groupId, limit);
  if (text.startsWith(u'<'))
    return refused(u"Сервер вернул HTML-страницу вместо подписки"_s);

  std::optional<QString> decoded;
  if (!text.contains(u"://"))
    decoded = tryB64(toString(text, body));
  if (decoded) {
    text = dart::trimView(*decoded);
    if (startsLikeJson(text))
      return parseJsonBody(toString(text, *decoded), groupId, limit);
  }
  if (hasClashProxiesLine(text))
    return refused(
        u"Формат Clash YAML не поддерживается — нужна подписка в base64, Xray JSON или sing-box JSON"_s);
  return parseLineList(text, groupId, limit);
}

}  // namespace

qint64 testhooks::linksParsed() {
  return s_linksParsed.load(std::memory_order_relaxed);
}

ParsedBody parseSubscriptionBody(const QString& body, const QString& groupId, const BodyLimit& limit) {
  ParsedBody parsed = parseBody(body, groupId, limit);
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
