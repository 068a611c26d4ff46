#include "ui/pages/appicon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

#include "ui/theme/colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/uistate.h"

namespace davad::ui {

namespace {

constexpr qsizetype kMaxCachedIcons = 200;

}  // namespace

QString rememberedPath(const QString& name) {
  return uiState()->value(uikey::appPath(name)).toString();
}

void rememberPath(const QString& name, const QString& path) {
  uiState()->setValue(uikey::appPath(name), path);
}

QPixmap appIcon(const QString& name, int size) {
  static QHash<QString, QPixmap> cache;
  const QString path = rememberedPath(name);
  const QString key = path.toLower() + u'|' + QString::number(size);
  const auto cached = cache.constFind(key);
  if (cached != cache.cend())
    return *cached;

  static const QFileIconProvider provider;
  QPixmap picture;
  if (!path.isEmpty() && QFileInfo::exists(path))
    picture = provider.icon(QFileInfo(path)).pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
  if (picture.isNull())
    picture = theme::icon(QStringLiteral("apps"), 20, theme::muted, 2.0);
  if (cache.size() > kMaxCachedIcons)
    cache.clear();
  cache.insert(key, picture);
  return picture;
}

}  // namespace davad::ui
