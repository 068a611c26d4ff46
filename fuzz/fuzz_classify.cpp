#include "import/classify.h"
#include "import/netpolicy.h"
#include "model/dart_text.h"

#include <QUrl>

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
    (void)isValidSubscriptionUrl(text);
    (void)netpolicy::isTrustedSubscriptionUrl(text);
    const ImportParts parts = classifyImport(text);
    for (const QString& url : parts.urls) {
      if (!dart::toLower(url).startsWith(u"http"_s))
        __builtin_trap();
      (void)isValidSubscriptionUrl(url);
      (void)netpolicy::mayReceiveHwid(QUrl(url));
    }
    for (const QString& item : parts.items) {
      if (item.isEmpty())
        __builtin_trap();
    }
  }
  return 0;
}
