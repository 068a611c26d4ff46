#include "import/classify.h"
#include "import/asciicase_p.h"
#include "model/dart_text.h"
#include "model/util_base64.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad {

namespace {

// The payload of a deep link ("davad://import/?url=..."), or no value for any other line.
std::optional<QString> deepLinkPayload(const QString& line) {
  static const QLatin1String schemes[] = {QLatin1String("vodevuvo://"), QLatin1String("davad://")};
  static const QLatin1String verbs[] = {QLatin1String("import"), QLatin1String("add"),
                                        QLatin1String("install-config"), QLatin1String("subscribe")};
  qsizetype afterScheme = -1;
  for (const QLatin1String scheme : schemes) {
    if (detail::matchesAsciiCi(line, 0, scheme))
      afterScheme = scheme.size();
  }
  if (afterScheme < 0)
    return std::nullopt;
  qsizetype afterVerb = -1;
  for (const QLatin1String verb : verbs) {
    if (detail::matchesAsciiCi(line, afterScheme, verb)) {
      afterVerb = afterScheme + verb.size();
      break;
    }
  }
  if (afterVerb < 0)
    return std::nullopt;

  // Each optional part is taken when present and given back, last first, when it would leave nothing.
  const qsizetype afterSlash = afterVerb + (afterVerb < line.size() && line[afterVerb] == u'/');
  const qsizetype afterQuery = afterSlash + (afterSlash < line.size() && line[afterSlash] == u'?');
  const qsizetype afterKey =
      afterQuery + (detail::matchesAsciiCi(line, afterQuery, QLatin1String("url=")) ? 4 : 0);
  for (const qsizetype start : {afterKey, afterQuery, afterSlash, afterVerb}) {
    if (start < line.size())
      return line.mid(start);
  }
  return std::nullopt;
}

QString decodePayload(const QString& payload) {
  const QString decoded = safeDecode(payload);
  if (decoded.contains(u"://"_s))
    return decoded;
  return tryB64(decoded).value_or(decoded);
}

}  // namespace

ImportParts classifyImport(const QString& text) {
  ImportParts parts;
  const QString trimmed = dart::trim(text);
  if (trimmed.startsWith(u'{') || trimmed.startsWith(u'[')) {
    parts.items.append(trimmed);
    return parts;
  }

  for (const QString& rawLine : dart::splitLines(trimmed)) {
    QString line = dart::trim(rawLine);
    if (line.isEmpty())
      continue;
    if (const auto payload = deepLinkPayload(line)) {
      line = decodePayload(*payload);
      // A payload may decode to nothing; it is no item then.
      if (line.isEmpty())
        continue;
    }
    // No other character lower-cases into these ASCII words, so the line is not copied to lower case.
    if (detail::matchesAsciiCi(line, 0, QLatin1String("https://")) ||
        detail::matchesAsciiCi(line, 0, QLatin1String("http://")))
      parts.urls.append(line);
    else
      parts.items.append(line);
  }
  return parts;
}

}  // namespace davad
