#include "ui/theme/flags.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>

#include "ui/theme/rendercache_p.h"
#include "ui/theme/resources_p.h"

namespace davad::theme {

namespace {

// Flag drawings are 640 x 480; the tile is covered and the excess cut evenly.
QPixmap renderFlag(const QString& path, int width, int height, double dpr) {
  const int w = devicePixels(width, dpr);
  const int h = devicePixels(height, dpr);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!image.isNull()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(image.rect()), 5 * dpr, 5 * dpr);
    painter.setClipPath(tile);
    const double scale = std::max(h / 480.0, w / 640.0);
    const QRectF target((w - 640 * scale) / 2, (h - 480 * scale) / 2, 640 * scale, 480 * scale);
    QSvgRenderer(path).render(&painter, target);
  }
  QPixmap picture = QPixmap::fromImage(image);
  picture.setDevicePixelRatio(dpr);
  return picture;
}

}  // namespace

QPixmap flag(const QString& code, int width, int height, double dpr) {
  const QString lower = code.toLower();
  const QString key = QStringLiteral("%1|%2x%3@%4").arg(lower).arg(width).arg(height).arg(dprText(dpr));
  if (const QPixmap* cached = flagCache().find(key))
    return *cached;

  QPixmap picture;
  if (lower.size() == 2) {
    initResources();
    const QString path = QStringLiteral(":/flags/%1.svg").arg(lower);
    if (QFile::exists(path))
      picture = renderFlag(path, width, height, dpr);
  }
  flagCache().insert(key, picture);
  return picture;
}

}  // namespace davad::theme
