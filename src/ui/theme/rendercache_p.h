#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

namespace davad::theme {

// Rendered pictures by key. A miss that finds more entries than the bound
// drops the whole map: no eviction by age, at most bound + 1 entries.
class PictureCache {
 public:
  explicit PictureCache(qsizetype bound) : m_bound(bound) {}

  // The stored picture, or nullptr on a miss (which applies the bound).
  const QPixmap* find(const QString& key);
  void insert(const QString& key, const QPixmap& picture) { m_pictures.insert(key, picture); }
  qsizetype size() const { return m_pictures.size(); }
  void clear() { m_pictures.clear(); }

 private:
  qsizetype m_bound;
  QHash<QString, QPixmap> m_pictures;
};

PictureCache& iconCache();
PictureCache& flagCache();
PictureCache& logoCache();

struct AuroraCache {
  QString key;
  QPixmap picture;
  QString stretchedKey;
  QPixmap stretched;  // the picture over a whole window
};
AuroraCache& auroraCache();

// A logical length at a device pixel ratio, rounded half away from zero.
int devicePixels(int logical, double dpr);
// The ratio in its shortest decimal form, as cache keys carry it.
QString dprText(double dpr);

}  // namespace davad::theme
