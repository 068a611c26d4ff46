#include "require.h"
#include "update/installerfile.h"

#include <cstddef>
#include <cstdint>

using namespace davad;
using namespace Qt::StringLiterals;

// Whatever the link, an accepted name stays inside the download folder: a
// plain name with the installer ending, no separator, no "..", no leading dot.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString name = update::installerFileName(url, u"windows"_s);
  if (name.isEmpty())
    return 0;
  require(name.size() <= 121 && name.endsWith(u".exe"_s) && !name.contains(u".."_s));
  require(!name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':'));
  return 0;
}
