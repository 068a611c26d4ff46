#include "ui/theme/rendercache.h"

#include <QLocale>
#include <QPixmapCache>
#include <cmath>

#include "ui/theme/rendercache_p.h"

namespace davad::theme {

const QPixmap* PictureCache::find(const QString& key) {
  const auto it = m_pictures.constFind(key);
  if (it != m_pictures.cend())
    return &it.value();
  if (m_pictures.size() > m_bound)
    m_pictures.clear();
  return nullptr;
}

PictureCache& iconCache() {
  static PictureCache cache(255);
  return cache;
}

PictureCache& flagCache() {
  static PictureCache cache(255);
  return cache;
}

PictureCache& logoCache() {
  static PictureCache cache(127);
  return cache;
}

AuroraCache& auroraCache() {
  static AuroraCache cache;
  return cache;
}

int devicePixels(int logical, double dpr) {
  return static_cast<int>(std::lround(logical * dpr));
}

QString dprText(double dpr) {
  return QString::number(dpr, 'g', QLocale::FloatingPointShortest);
}

void releaseCaches() {
  iconCache().clear();
  flagCache().clear();
  logoCache().clear();
  auroraCache() = {};
  QPixmapCache::clear();
}

}  // namespace davad::theme
