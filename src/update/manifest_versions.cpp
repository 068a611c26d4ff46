#include "update/manifest.h"

#include "model/dart_text.h"
#include "model/dart_number.h"
#include "model/dart_json.h"

#include <algorithm>

namespace davad::update {

namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

std::optional<QList<int>> parseVersion(const QString& text) {
  const QString trimmed = dart::trim(text);
  QStringView rest = trimmed;
  if (rest.startsWith(u'v') || rest.startsWith(u'V'))
    rest = rest.mid(1);
  // Everything from the first character that is neither a digit nor a dot is a
  // pre-release or build suffix.
  qsizetype end = 0;
  while (end < rest.size() && (isAsciiDigit(rest[end]) || rest[end] == u'.'))
    ++end;
  QStringView run = rest.left(end);
  while (run.endsWith(u'.'))
    run.chop(1);
  if (run.isEmpty())
    return std::nullopt;

  QList<int> components;
  for (const QStringView piece : run.split(u'.')) {
    if (piece.isEmpty() || piece.size() > 9)
      return std::nullopt;
    components.append(piece.toInt());
  }
  return components;
}

int compareVersions(const QString& a, const QString& b) {
  const std::optional<QList<int>> left = parseVersion(a);
  const std::optional<QList<int>> right = parseVersion(b);
  if (!left || !right)
    return (left ? 1 : 0) - (right ? 1 : 0);
  const qsizetype length = std::max(left->size(), right->size());
  for (qsizetype i = 0; i < length; ++i) {
    const int x = left->value(i, 0);
    const int y = right->value(i, 0);
    if (x != y)
      return x > y ? 1 : -1;
  }
  return 0;
}

}  // namespace davad::update
