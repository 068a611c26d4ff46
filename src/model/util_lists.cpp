#include "model/util_lists.h"
#include "model/dart_text.h"
#include "model/shareuri.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

std::optional<int> portNumber(QStringView digits) {
  const auto value = detail::parsePortDigits(digits);
  if (!value || *value < 1 || *value > 65535)
    return std::nullopt;
  return value;
}

// "N", "N-M" or "N:M" with 1 <= N <= M <= 65535, written as "N" or "N-M".
std::optional<QString> normalizePortPiece(const QString& piece) {
  const qsizetype separator =
      std::find_if(piece.begin(), piece.end(), [](QChar c) { return c == u'-' || c == u':'; }) -
      piece.begin();
  if (separator == piece.size()) {
    const auto port = portNumber(piece);
    return port ? std::optional(QString::number(*port)) : std::nullopt;
  }
  const auto first = portNumber(QStringView(piece).left(separator));
  const auto last = portNumber(QStringView(piece).mid(separator + 1));
  if (!first || !last || *first > *last)
    return std::nullopt;
  if (*first == *last)
    return QString::number(*first);
  return u"%1-%2"_s.arg(*first).arg(*last);
}

}  // namespace

std::optional<QString> normalizePortRanges(const std::optional<QString>& text) {
  if (!text)
    return std::nullopt;
  QStringList kept;
  for (const QString& piece : text->split(QLatin1Char(','))) {
    if (const auto normal = normalizePortPiece(dart::trim(piece)))
      kept.append(*normal);
  }
  if (kept.isEmpty())
    return std::nullopt;
  return kept.join(QLatin1Char(','));
}

std::optional<QStringList> splitList(const std::optional<QString>& text) {
  if (!text || text->isEmpty())
    return std::nullopt;
  QStringList items;
  for (const QString& piece : text->split(QLatin1Char(','))) {
    const QString item = dart::trim(piece);
    if (!item.isEmpty())
      items.append(item);
  }
  if (items.isEmpty())
    return std::nullopt;
  return items;
}

QList<QJsonObject> objectsOf(const QJsonValue& value) {
  QList<QJsonObject> objects;
  for (const QJsonValue& element : value.toArray()) {
    if (element.isObject())
      objects.append(element.toObject());
  }
  return objects;
}

}  // namespace davad
