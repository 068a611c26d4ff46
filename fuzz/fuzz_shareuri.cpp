#include "import/links.h"
#include "model/shareuri.h"
#include "model/util_base64.h"
#include "model/util_text.h"

#include <cstddef>
#include <cstdint>

using namespace davad;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // Lone surrogates and odd units reach the parsers too, through the UTF-16 view.
  const QString texts[] = {QString::fromUtf8(bytes),
                           QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)};
  for (const QString& text : texts) {
    (void)tryB64(text);
    (void)safeDecode(text);
    try {
      const ShareUri uri = parseShareUri(text);
      (void)uri.q({u"sni"_s, u"peer"_s});
      (void)uri.portInt();
    } catch (const FormatError&) {
    }
    (void)looksLikeShareLink(text);
    try {
      (void)parseLink(text, u"manual"_s);
    } catch (const FormatError&) {
    }
  }
  return 0;
}
