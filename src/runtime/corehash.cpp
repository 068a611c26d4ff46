#include "runtime/corehash.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <utility>

#include "platform/regularfile.h"
#include "runtime/testhooks_p.h"

using namespace Qt::StringLiterals;

namespace davad {

// The release build writes the digests of the packaged files here; until then
// no file matches, so a check that is switched on refuses rather than trusts.
const corehash::FileHash corehash::kFiles[] = {
    {"sing-box.exe", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"libcronet.dll", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"xray.exe", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"geoip.dat", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"geosite.dat", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"geoip-ru.srs", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"geosite-category-ru.srs", "0000000000000000000000000000000000000000000000000000000000000000"},
    {nullptr, nullptr},
};

namespace {

const corehash::FileHash* g_pinnedTable = corehash::kFiles;

// Far above any shipped core or rule file.
constexpr qint64 kCoreMaxBytes = qint64(1) << 30;

}  // namespace

void corehash::testhooks::setPinnedTable(const FileHash* rows) {
  g_pinnedTable = rows ? rows : kFiles;
}

QString pinnedCoreHash(const QString& fileName) {
  for (const corehash::FileHash* row = g_pinnedTable; row->name; ++row) {
    if (fileName.compare(QLatin1String(row->name), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(row->sha256).toLower();
  }
  return {};
}

bool verifyCoreFile(const QString& path, QString* message) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const QString pinned = pinnedCoreHash(name);
  if (pinned.isEmpty())
    return true;

  // Files that matched once are trusted again while size and time stay the same.
  static QMutex mutex;
  static QHash<QString, std::pair<qint64, qint64>> verified;
  const std::pair<qint64, qint64> stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
  const QString absolute = info.absoluteFilePath();
  {
    QMutexLocker lock(&mutex);
    const auto it = verified.constFind(absolute);
    if (it != verified.cend() && *it == stamp)
      return true;
  }
  if (platform::regularFileSha256(path, kCoreMaxBytes) == pinned) {
    QMutexLocker lock(&mutex);
    verified.insert(absolute, stamp);
    return true;
  }
  if (message)
    *message = u"Файл %1 не совпадает с файлом из дистрибутива — переустановите приложение"_s.arg(name);
  return false;
}

QStringList pinnedCoreFiles() {
  QStringList names;
  for (const corehash::FileHash* row = g_pinnedTable; row->name; ++row)
    names << QString::fromLatin1(row->name);
  return names;
}

}  // namespace davad
