#include "import/subscription.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

// Any bytes give a result without throwing; every profile belongs to the
// group it was parsed for, and the ids of one body are unique.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString group = u"g"_s;
  const ParsedBody parsed = parseSubscriptionBody(body, group);
  QSet<QString> ids;
  for (const Profile& profile : parsed.profiles) {
    if (profile.groupId != group || ids.contains(profile.id))
      std::abort();
    ids.insert(profile.id);
  }
  return 0;
}
