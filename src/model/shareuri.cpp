#include "model/shareuri.h"

#include "model/dart_text.h"
#include "model/util_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Keys stay views unless they hold escapes: most links carry many parameters.
QStringView decodedKey(QStringView key, QStringList& decodedKeys) {
  if (!key.contains(QLatin1Char('%')))
    return key;
  decodedKeys.append(safeDecode(key));
  return decodedKeys.constLast();
}

void parseQuery(QStringView text, ShareUri& uri) {
  auto& query = uri.query;
  while (!text.isEmpty()) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    const QStringView piece = text.left(amp < 0 ? text.size() : amp);
    text = amp < 0 ? QStringView() : text.mid(amp + 1);
    if (piece.isEmpty())
      continue;
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq < 0)
      query.emplace_back(decodedKey(piece, uri.decodedKeys), QString());
    else
      query.emplace_back(decodedKey(piece.left(eq), uri.decodedKeys), safeDecode(piece.mid(eq + 1)));
  }
}

}  // namespace

namespace detail {

qint64 shareSchemeLength(QStringView text) {
  if (text.isEmpty() || !isAsciiLetter(text.front()))
    return 0;
  qsizetype i = 1;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
        c != QLatin1Char('.'))
      break;
    ++i;
  }
  return text.mid(i).startsWith(u"://") ? i : 0;
}

std::optional<int> parsePortDigits(QStringView text) {
  if (text.isEmpty() || text.size() > 5)
    return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    if (!isAsciiDigit(c))
      return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace detail

ShareUri parseShareUri(const QString& link) {
  ShareUri uri;
  uri.text = dart::trim(link);
  const QString& s = uri.text;
  const qint64 n = detail::shareSchemeLength(s);
  if (n == 0)
    throw FormatError(u"не ссылка"_s);

  // Cut as views; only the parts kept become strings.
  uri.scheme = dart::toLower(s.left(n));
  QStringView rest = QStringView(s).mid(n + 3);

  if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
    uri.fragment = dart::trim(safeDecode(rest.mid(hash + 1)));
    rest.truncate(hash);
  }
  if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
    parseQuery(rest.mid(question + 1), uri);
    rest.truncate(question);
  }

  QStringView authority = rest;
  if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
    uri.userInfo = rest.left(at).toString();
    authority = rest.mid(at + 1);
  }
  if (const qsizetype slash = authority.indexOf(QLatin1Char('/')); slash >= 0) {
    uri.path = authority.mid(slash).toString();
    authority.truncate(slash);
  }

  if (authority.startsWith(QLatin1Char('['))) {
    const qsizetype close = authority.indexOf(QLatin1Char(']'));
    if (close < 0)
      throw FormatError(u"некорректный IPv6-адрес"_s);
    uri.host = authority.mid(1, close - 1).toString();
    if (authority.mid(close + 1).startsWith(QLatin1Char(':')))
      uri.port = authority.mid(close + 2);
  } else if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0) {
    uri.host = authority.left(colon).toString();
    uri.port = authority.mid(colon + 1);
  } else {
    uri.host = authority.toString();
  }
  return uri;
}

std::optional<QString> ShareUri::q(std::initializer_list<QString> keys) const {
  for (const QString& key : keys) {
    const auto last =
        std::find_if(query.crbegin(), query.crend(), [&](const auto& entry) { return entry.first == key; });
    if (last != query.crend() && !last->second.isEmpty())
      return last->second;
  }
  return std::nullopt;
}

int ShareUri::portInt() const {
  qsizetype end = port.size();
  for (qsizetype i = 0; i < port.size(); ++i) {
    if (port.at(i) == QLatin1Char(',') || port.at(i) == QLatin1Char('-')) {
      end = i;
      break;
    }
  }
  const auto value = detail::parsePortDigits(port.left(end));
  if (!value || *value < 1 || *value > 65535)
    throw FormatError(u"некорректный порт «"_s + port.toString() + u"»"_s);
  return *value;
}

}  // namespace davad
