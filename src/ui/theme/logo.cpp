#include "ui/theme/logo.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "ui/theme/rendercache_p.h"
#include "ui/theme/resources_p.h"

namespace davad::theme {

namespace {

const QString kLogoPath = QStringLiteral(":/logo.svg");
const QString kAppIconPath = QStringLiteral(":/app-icon.svg");

// Grey by luminance on straight (not premultiplied) colour, alpha kept.
void makeGrey(QImage& image) {
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int g = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
      row[x] = qRgba(g, g, g, qAlpha(p));
    }
  }
}

// `renderer` is loaded on the first miss and kept for the caller's next sizes.
QPixmap renderLogo(const QString& path, int size, double dpr, bool grey,
                   std::unique_ptr<QSvgRenderer>& renderer) {
  const QString key = QStringLiteral("%1|%2@%3%4")
                          .arg(path)
                          .arg(size)
                          .arg(dprText(dpr), grey ? QStringLiteral("g") : QString());
  if (const QPixmap* cached = logoCache().find(key))
    return *cached;

  if (!renderer) {
    initResources();
    renderer = std::make_unique<QSvgRenderer>(path);
  }
  const int side = devicePixels(size, dpr);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!image.isNull()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(image.rect()));
  }
  if (grey)
    makeGrey(image);
  QPixmap picture = QPixmap::fromImage(image);
  picture.setDevicePixelRatio(dpr);
  logoCache().insert(key, picture);
  return picture;
}

QIcon iconOf(const QString& path, std::initializer_list<int> sizes, bool grey) {
  QIcon result;
  std::unique_ptr<QSvgRenderer> renderer;
  for (int size : sizes)
    result.addPixmap(renderLogo(path, size, 1.0, grey, renderer), QIcon::Normal, QIcon::Off);
  return result;
}

}  // namespace

QPixmap logo(int size, double dpr, bool grey) {
  std::unique_ptr<QSvgRenderer> renderer;
  return renderLogo(kLogoPath, size, dpr, grey, renderer);
}

QIcon logoIcon() {
  return iconOf(kAppIconPath, {16, 20, 24, 32, 48, 64, 128, 256}, false);
}

QIcon trayIcon(bool grey) {
  return iconOf(kLogoPath, {16, 20, 24, 32, 48, 64}, grey);
}

}  // namespace davad::theme
