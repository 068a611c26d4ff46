#include "ui/theme/aurora.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

#include "ui/theme/colors.h"
#include "ui/theme/rendercache_p.h"

namespace davad::theme {

namespace {

struct Blob {
  double x, y, radius;
  QRgb colour;
  int alpha;
};

constexpr Blob kGreenBlobs[] = {{0.12, 0.18, 0.56, 0x19C37D, 112},
                                {0.94, 0.10, 0.46, 0x0FB7A4, 88},
                                {0.78, 0.98, 0.58, 0x0A7A4C, 128},
                                {0.34, 0.80, 0.34, 0x43EE98, 44}};
constexpr Blob kBlackBlobs[] = {{0.14, 0.16, 0.55, 0xFFFFFF, 30},
                                {0.92, 0.22, 0.48, 0x4F6BFF, 58},
                                {0.70, 0.98, 0.58, 0x8B8F99, 40},
                                {0.22, 0.88, 0.36, 0xB07CFF, 26}};

int eighth(int length) {
  return length <= 64 ? 8 : (length + 7) / 8;
}

QColor blobColour(const Blob& blob, int alpha) {
  QColor c = QColor::fromRgb(blob.colour);
  c.setAlpha(alpha);
  return c;
}

}  // namespace

QPixmap aurora(const QSize& windowSize) {
  const int w8 = eighth(windowSize.width());
  const int h8 = eighth(windowSize.height());
  const int styleNumber = static_cast<int>(style());
  const QString key = QStringLiteral("%1x%2|%3").arg(w8).arg(h8).arg(styleNumber);
  AuroraCache& cache = auroraCache();
  if (cache.key == key && !cache.picture.isNull())
    return cache.picture;

  QPixmap picture(w8, h8);
  picture.fill(bg);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double extent = std::max(w8, h8);
  for (const Blob& blob : style() == Style::Black ? kBlackBlobs : kGreenBlobs) {
    QRadialGradient gradient(blob.x * w8, blob.y * h8, blob.radius * extent);
    gradient.setColorAt(0, blobColour(blob, blob.alpha));
    gradient.setColorAt(0.45, blobColour(blob, static_cast<int>(blob.alpha * 0.42)));
    gradient.setColorAt(1, blobColour(blob, 0));
    painter.fillRect(picture.rect(), gradient);
  }
  QRadialGradient vignette(0.5 * w8, 0.5 * h8, 0.8 * extent);
  vignette.setColorAt(0, QColor(0, 0, 0, 0));
  vignette.setColorAt(1, QColor(0, 0, 0, 90));
  painter.fillRect(picture.rect(), vignette);
  painter.end();

  cache.key = key;
  cache.picture = picture;
  return picture;
}

QPixmap stretchedAurora(const QSize& windowSize, double dpr) {
  const QPixmap picture = aurora(windowSize);
  const QString key = QStringLiteral("%1x%2|%3|%4")
                          .arg(windowSize.width())
                          .arg(windowSize.height())
                          .arg(dprText(dpr))
                          .arg(picture.cacheKey());
  AuroraCache& cache = auroraCache();
  if (cache.stretchedKey == key && !cache.stretched.isNull())
    return cache.stretched;

  QPixmap stretched(devicePixels(windowSize.width(), dpr), devicePixels(windowSize.height(), dpr));
  stretched.setDevicePixelRatio(dpr);
  QPainter painter(&stretched);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint(0, 0), windowSize), picture);
  painter.end();

  cache.stretchedKey = key;
  cache.stretched = stretched;
  return stretched;
}

}  // namespace davad::theme
