#include "ui/theme/logo.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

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

QPixmap renderLogo(const QString& path, int size, double dpr, bool grey) {
  const QString key = QStringLiteral("%1|%2@%3%4")
                          .arg(path)
                          .arg(size)
                          .arg(dprText(dpr), grey ? QStringLiteral("g") : QString());
  if (const QPixmap* cached = logoCache().find(key))
    return *cached;

  initResources();
  const int side = devicePixels(size, dpr);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!image.isNull()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(&painter, QRectF(image.rect()));
  }
  if (grey)
    makeGrey(image);
  QPixmap picture = QPixmap::fromImage(image);
  picture.setDevicePixelRatio(dpr);
  logoCache().insert(key, picture);
  return picture;
}

// An icon of the logo at fixed sizes, each rendered when it is first asked
// for: a window or tray icon is shown at one or two of them, and rendering
// every size up front was the costliest step of the start-up before the window.
// Other sizes are served like a pixmap icon does: the smallest size not below
// the one asked for, scaled down to fit, or the largest.
class LogoIconEngine final : public QIconEngine {
 public:
  LogoIconEngine(QString path, QList<int> sizes, bool grey)
      : m_path(std::move(path)), m_sizes(std::move(sizes)), m_grey(grey) {}

  QIconEngine* clone() const override { return new LogoIconEngine(*this); }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off)
      for (const int side : m_sizes)
        sizes.append(QSize(side, side));
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = qMin(bestSide(size), qMin(size.width(), size.height()));
    return QSize(side, side);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QPixmap picture = renderLogo(m_path, bestSide(size), 1.0, m_grey);
    const int fit = qMin(size.width(), size.height());
    if (fit > 0 && picture.width() > fit)
      picture = picture.scaled(fit, fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance()))
      picture = QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, nullptr);
    return picture;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap(rect.size() * dpr, mode, state);
    picture.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, picture);
  }

 private:
  int bestSide(const QSize& size) const {
    const int wanted = qMax(size.width(), size.height());
    for (const int side : m_sizes)
      if (side >= wanted)
        return side;
    return m_sizes.last();
  }

  QString m_path;
  QList<int> m_sizes;
  bool m_grey;
};

QIcon iconOf(const QString& path, QList<int> sizes, bool grey) {
  return QIcon(new LogoIconEngine(path, std::move(sizes), grey));
}

}  // namespace

QPixmap logo(int size, double dpr, bool grey) {
  return renderLogo(kLogoPath, size, dpr, grey);
}

QIcon logoIcon() {
  return iconOf(kAppIconPath, {16, 20, 24, 32, 48, 64, 128, 256}, false);
}

QIcon trayIcon(bool grey) {
  return iconOf(kLogoPath, {16, 20, 24, 32, 48, 64}, grey);
}

}  // namespace davad::theme
