#include "update/installerfile.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::update {

QString installerFileName(const QString& url, const QString& platformId) {
  static const QRegularExpression plainName(u"^[A-Za-z0-9][A-Za-z0-9._-]{0,120}$"_s);
  // The segment is cut before decoding, so an encoded slash stays inside the name and fails it.
  const QString path = QUrl(url).path(QUrl::FullyEncoded);
  const QString name = QUrl::fromPercentEncoding(path.section(u'/', -1).toUtf8());
  const QStringList endings =
      platformId == u"linux"_s ? QStringList{u".deb"_s, u".tar.gz"_s} : QStringList{u".exe"_s};
  const bool hasEnding = std::any_of(endings.begin(), endings.end(),
                                     [&](const QString& ending) { return name.endsWith(ending); });
  if (!plainName.match(name).hasMatch() || name.contains(u".."_s) || !hasEnding)
    return {};
  return name;
}

}  // namespace davad::update
