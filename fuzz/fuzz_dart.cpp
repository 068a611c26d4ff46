#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"

#include <cstddef>
#include <cstdint>

using namespace davad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = dart::utf8Decode(bytes).value_or(QString::fromLatin1(bytes));
  if (const auto value = dart::jsonDecode(text)) {
    const QString printed = dart::toString(*value);
    (void)dart::jsonDecode(printed);
  }
  (void)dart::intTryParse(text);
  if (const auto n = dart::numTryParse(text)) {
    (void)dart::doubleToString(n->value);
    (void)dart::doubleToInt(n->value);
  }
  (void)dart::doubleTryParse(text);
  (void)dart::splitLines(text);
  (void)dart::toLower(dart::trim(text));
  return 0;
}
