#include "import/subscriptionheaders.h"

#include <QMap>

#include <cstddef>
#include <cstdint>

using namespace davad;

// Input lines are "name: value" pairs of a reply, read as Latin-1 the way the
// network layer hands header bytes over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  QMap<QString, QString> headers;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon > 0)
      headers.insert(line.left(colon).toLower(), line.mid(colon + 1));
    (void)decodeHeaderText(line);
  }
  (void)parseSubscriptionHeaders(headers);
  return 0;
}
