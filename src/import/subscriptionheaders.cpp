#include "import/subscriptionheaders.h"
#include "import/asciicase_p.h"
#include "model/dart_number.h"
#include "model/dart_text.h"
#include "model/textcut.h"
#include "model/util_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr qint64 kMaxSafeInteger = 9007199254740991;  // 2^53 - 1

// Trimmed value of a header; absent or blank counts as absent.
std::optional<QString> headerValue(const QMap<QString, QString>& headers, const QString& name) {
  const auto it = headers.constFind(name);
  if (it == headers.constEnd())
    return std::nullopt;
  QString value = dart::trim(*it);
  if (value.isEmpty())
    return std::nullopt;
  return value;
}

std::optional<QString> acceptedLink(const std::optional<QString>& value) {
  if (value &&
      (value->startsWith(u"https://"_s) || value->startsWith(u"http://"_s) || value->startsWith(u"tg://"_s)))
    return value;
  return std::nullopt;
}

std::optional<qint64> byteCount(const QString& text) {
  const auto number = dart::numTryParse(text);
  if (!number)
    return std::nullopt;
  if (number->isInt) {
    if (number->intValue < 0 || number->intValue > kMaxSafeInteger)
      return std::nullopt;
    return number->intValue;
  }
  if (!std::isfinite(number->value) || number->value < 0 || number->value > double(kMaxSafeInteger))
    return std::nullopt;
  return dart::doubleToInt(number->value);
}

void readUserInfo(const QString& value, SubscriptionMeta& meta) {
  for (const QString& part : value.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(u'=');
    if (eq < 0)
      continue;
    const QString key = dart::toLower(dart::trim(part.left(eq)));
    const auto count = byteCount(dart::trim(part.mid(eq + 1)));
    if (!count)
      continue;
    if (key == u"upload"_s)
      meta.upload = count;
    else if (key == u"download"_s)
      meta.download = count;
    else if (key == u"total"_s)
      meta.total = count;
    else if (key == u"expire"_s)
      meta.expire = count;
  }
}

qsizetype runEnd(QStringView text, qsizetype from, QStringView stops) {
  while (from < text.size() && !stops.contains(text[from]))
    ++from;
  return from;
}

std::optional<QString> extendedFileName(QStringView text) {
  const QLatin1String key("filename*=");
  const QLatin1String utf8("utf-8''");
  for (qsizetype at = 0; at + key.size() <= text.size(); ++at) {
    if (!detail::matchesAsciiCi(text, at, key))
      continue;
    qsizetype start = at + key.size();
    if (start >= text.size() || text[start] == u';')
      continue;
    if (detail::matchesAsciiCi(text, start, utf8) && start + utf8.size() < text.size() &&
        text[start + utf8.size()] != u';')
      start += utf8.size();
    return safeDecode(text.mid(start, runEnd(text, start, u";") - start).toString());
  }
  return std::nullopt;
}

std::optional<QString> plainFileName(QStringView text) {
  const QLatin1String key("filename=");
  for (qsizetype at = 0; at + key.size() <= text.size(); ++at) {
    if (!detail::matchesAsciiCi(text, at, key))
      continue;
    qsizetype start = at + key.size();
    if (start < text.size() && text[start] == u'"')
      ++start;
    if (start >= text.size() || text[start] == u';' || text[start] == u'"')
      continue;
    return text.mid(start, runEnd(text, start, u";\"") - start).toString();
  }
  return std::nullopt;
}

// Cut here, so no view ever meets a provider's text of any length.
std::optional<QString> cleanedTitle(const QString& text) {
  QString title = sanitizeName(text);
  if (title.isEmpty())
    return std::nullopt;
  return cutText(title, Subscription::maxNameChars);
}

}  // namespace

SubscriptionMeta parseSubscriptionHeaders(const QMap<QString, QString>& headers) {
  SubscriptionMeta meta;
  if (const auto userInfo = headerValue(headers, u"subscription-userinfo"_s))
    readUserInfo(*userInfo, meta);

  if (const auto title = headerValue(headers, u"profile-title"_s)) {
    meta.title = cleanedTitle(decodeHeaderText(*title));
  } else if (const auto disposition = headerValue(headers, u"content-disposition"_s)) {
    auto name = extendedFileName(*disposition);
    if (!name)
      name = plainFileName(*disposition);
    if (name)
      meta.title = cleanedTitle(*name);
  }

  if (const auto interval = headerValue(headers, u"profile-update-interval"_s)) {
    const auto hours = dart::intTryParse(*interval);
    if (hours && *hours > 0)
      meta.updateInterval = hours;
  }

  meta.supportUrl = acceptedLink(headerValue(headers, u"support-url"_s));
  meta.webPageUrl = acceptedLink(headerValue(headers, u"profile-web-page-url"_s));

  if (const auto announce = headerValue(headers, u"announce"_s)) {
    const QString text = sanitizeName(decodeHeaderText(*announce), true);
    if (!text.isEmpty())
      meta.announce = cutText(text, Subscription::maxAnnounceChars);
  }

  const auto limitReached = headerValue(headers, u"x-hwid-max-devices-reached"_s);
  const auto limit = headerValue(headers, u"x-hwid-limit"_s);
  meta.hwidLimited = (limitReached && truthy(*limitReached)) || (limit && truthy(*limit));
  return meta;
}

}  // namespace davad
