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

// Every input goes through both halves. What a half lets through must
// already be clean: a second run accepts it unchanged and drops nothing.
void checkHalf(CoreKind kind, const QJsonObject& input) {
  QJsonObject config = input;
  QString error;
  QList<QString> warnings;
  if (!sanitizeConfig(kind, config, coresDir(), &error, &warnings)) {
    if (error.isEmpty())
      abort();
    return;
  }
  QJsonObject again = config;
  warnings.clear();
  if (!sanitizeConfig(kind, again, coresDir(), &error, &warnings) || again != config || !warnings.isEmpty())
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!doc.isObject())
    return 0;
  checkHalf(CoreKind::SingBox, doc.object());
  checkHalf(CoreKind::Xray, doc.object());
  return 0;
}
