#include "sanitize/sanitize.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// A cores folder holding the rule-set files a client configuration names.
const QString& coresDir() {
  static QTemporaryDir dir;
  static const bool filled = [] {
    for (const QString& name : {u"geoip-ru.srs"_s, u"geosite-category-ru.srs"_s}) {
      QFile file(dir.filePath(name));
      if (!file.open(QIODevice::WriteOnly))
        abort();
    }
    return true;
  }();
  static const QString path = filled ? dir.path() : QString();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!doc.isObject())
    return 0;
  QJsonObject config = doc.object();
  QString error;
  if (!sanitizeConfig(CoreKind::SingBox, config, coresDir(), &error, nullptr)) {
    if (error.isEmpty())
      abort();
    return 0;
  }
  // What the sanitiser lets through must already be clean.
  QJsonObject again = config;
  if (!sanitizeConfig(CoreKind::SingBox, again, coresDir(), &error, nullptr) || again != config)
    abort();
  return 0;
}
