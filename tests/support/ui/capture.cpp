#include "capture.h"

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <QtTest>
#include <cmath>

namespace davad::test {

QImage capture(QWidget* widget, double dpr) {
  const QSize size = widget->size();
  QImage image(static_cast<int>(std::lround(size.width() * dpr)),
               static_cast<int>(std::lround(size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

QString savePng(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("DAVAD_UI_PNG_DIR");
  if (folder.isEmpty())
    return {};
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  if (!image.save(path, "PNG"))
    QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
  return path;
}

QString dataTag() {
  return QString::fromLatin1(QTest::currentDataTag());
}

}  // namespace davad::test
