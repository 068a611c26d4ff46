#include "model/models.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;

namespace {

// Reading never fails, and a record once read survives every later write and
// read unchanged (a null extra is dropped by the first write).
template <typename Record>
void checkRoundTrip(const QJsonObject& json) {
  const Record first = Record::fromJson(json);
  const Record second = Record::fromJson(first.toJson());
  if (second.toJson() != first.toJson() || Record::fromJson(second.toJson()) != second)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject())
    return 0;
  const QJsonObject json = document.object();
  checkRoundTrip<Profile>(json);
  checkRoundTrip<Subscription>(json);
  checkRoundTrip<AppSettings>(json);
  const AppSettings settings = AppSettings::fromJson(json);
  if (settings.patched(json) != settings || settings.patched({}) != settings)
    std::abort();
  (void)Profile::fromJson(json).summary();
  return 0;
}
