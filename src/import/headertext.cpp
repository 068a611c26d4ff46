#include "import/subscriptionheaders.h"
#include "model/dart_json.h"
#include "model/dart_text.h"
#include "model/util_base64.h"
#include "model/util_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

QString decodeHeaderText(const QString& value) {
  QString text = dart::trim(value);
  if (text.size() >= 7 && dart::toLower(text.left(7)) == u"base64:"_s)
    return tryB64(text.mid(7)).value_or(text);
  if (text.contains(u'%'))
    text = safeDecode(text);

  // Servers often send UTF-8 bytes that arrive here read as Latin-1.
  const bool latin1Only = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
  const bool hasHighByte = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
  if (latin1Only && hasHighByte) {
    if (const auto repaired = dart::utf8Decode(text.toLatin1()))
      return *repaired;
  }
  return text;
}

}  // namespace davad
