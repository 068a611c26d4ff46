#include "ui/theme/icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/theme/rendercache_p.h"

namespace davad::theme {

namespace {

// Inner markup of 24 x 24 drawings made of strokes only.
const QHash<QString, QString>& iconPaths() {
  static const QHash<QString, QString> paths = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"power", "<path d='M12 3v9'/><path d='M6.3 6.8a8 8 0 1 0 11.4 0'/>"},
        {"servers",
         "<rect x='3.5' y='4' width='17' height='6.5' rx='2'/><rect x='3.5' y='13.5' width='17' height='6.5' "
         "rx='2'/><path d='M7.5 7.25h.01M7.5 16.75h.01'/>"},
        {"settings",
         "<path d='M4 7h9M17 7h3M4 17h3M11 17h9'/><circle cx='15' cy='7' r='2'/><circle cx='9' cy='17' "
         "r='2'/>"},
        {"logs",
         "<rect x='3.5' y='4.5' width='17' height='15' rx='2.5'/><path d='M7.5 9.5l3 2.5-3 2.5M13 "
         "14.5h3.5'/>"},
        {"plus", "<path d='M12 5v14M5 12h14'/>"},
        {"refresh",
         "<path d='M20 11a8 8 0 0 0-14.3-4.3L4 8.5'/><path d='M4 4v4.5h4.5'/><path d='M4 13a8 8 0 0 0 14.3 "
         "4.3L20 15.5'/><path d='M20 20v-4.5h-4.5'/>"},
        {"bolt", "<path d='M13 3 5 13.5h6L10 21l9-11.5h-6.5z'/>"},
        {"copy",
         "<rect x='8.5' y='8.5' width='11' height='11' rx='2.2'/><path d='M15.5 5.5h-9a2 2 0 0 0-2 2v9'/>"},
        {"trash", "<path d='M4.5 7h15M9.5 7V4.8h5V7M6.5 7l.8 12.2h9.4L17.5 7M10 10.5v5.5M14 10.5v5.5'/>"},
        {"chevron", "<path d='M9.5 6l6 6-6 6'/>"},
        {"check", "<path d='M5 12.5l4.5 4.5L19 7.5'/>"},
        {"down", "<path d='M12 4.5v14M6 13l6 6 6-6'/>"},
        {"up", "<path d='M12 19.5v-14M6 11l6-6 6 6'/>"},
        {"more", "<path d='M5.5 12h.01M12 12h.01M18.5 12h.01'/>"},
        {"edit", "<path d='M4.5 19.5l1-4L16 5l3 3L8.5 18.5z'/><path d='M14 7l3 3'/>"},
        {"link",
         "<path d='M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1'/><path d='M14 10a4 4 0 0 0-5.7 0l-3 "
         "3a4 4 "
         "0 0 0 5.7 5.7l1-1'/>"},
        {"close", "<path d='M6 6l12 12M18 6 6 18'/>"},
        {"shield", "<path d='M12 3.5 19 6.5v5.5c0 4.2-2.9 7.2-7 8.5-4.1-1.3-7-4.3-7-8.5V6.5z'/>"},
        {"globe",
         "<circle cx='12' cy='12' r='8.5'/><path d='M3.5 12h17M12 3.5c2.6 2.4 2.6 14.6 0 17M12 3.5c-2.6 "
         "2.4-2.6 "
         "14.6 0 17'/>"},
        {"paste",
         "<rect x='5.5' y='5' width='13' height='15.5' rx='2.2'/><path d='M9.5 5V3.8h5V5M9 11h6M9 15h4'/>"},
        {"back", "<path d='M14.5 6l-6 6 6 6'/>"},
        {"apps",
         "<rect x='4' y='4' width='6.5' height='6.5' rx='1.8'/><rect x='13.5' y='4' width='6.5' height='6.5' "
         "rx='1.8'/><rect x='4' y='13.5' width='6.5' height='6.5' rx='1.8'/><rect x='13.5' y='13.5' "
         "width='6.5' "
         "height='6.5' rx='1.8'/>"},
        {"sort", "<path d='M5 7h14M7.5 12h9M10 17h4'/>"},
        {"search", "<circle cx='11' cy='11' r='6.2'/><path d='M15.7 15.7 20 20'/>"},
        {"info", "<circle cx='12' cy='12' r='8.5'/><path d='M12 11v5.5M12 7.6h.01'/>"},
        {"headset",
         "<path d='M5 14v-2a7 7 0 0 1 14 0v2'/><rect x='4' y='13' width='3.6' height='6' rx='1.6'/><rect "
         "x='16.4' y='13' width='3.6' height='6' rx='1.6'/>"},
        {"user", "<circle cx='12' cy='8.5' r='3.6'/><path d='M5 19.5c1-3.4 3.7-5 7-5s6 1.6 7 5'/>"},
    };
    QHash<QString, QString> table;
    for (const auto& [name, markup] : rows)
      table.insert(QString::fromLatin1(name), QString::fromLatin1(markup));
    return table;
  }();
  return paths;
}

const char kIconTemplate[] =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' stroke-opacity='%2' "
    "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>%3</svg>";

}  // namespace

QPixmap icon(const QString& name, int size, const QColor& colour, double dpr) {
  const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(colour.rgba()).arg(dprText(dpr));
  if (const QPixmap* cached = iconCache().find(key))
    return *cached;

  const QString svg =
      QString::fromLatin1(kIconTemplate)
          .arg(colour.name(), QString::number(colour.alpha() / 255.0, 'f', 3), iconPaths().value(name));
  const int side = devicePixels(size, dpr);
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  if (!picture.isNull()) {
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(picture.rect()));
  }
  picture.setDevicePixelRatio(dpr);
  iconCache().insert(key, picture);
  return picture;
}

}  // namespace davad::theme
