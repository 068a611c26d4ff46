#include "platform/registry.h"

#include <QDir>
#include <QStringList>

#ifndef Q_OS_WIN
#include "platform/os/sim.h"
#endif

using namespace Qt::StringLiterals;

namespace davad::platform {

#ifdef Q_OS_WIN

std::unique_ptr<QSettings> registry(const QString& key, bool view64) {
  return std::make_unique<QSettings>(key, view64 ? QSettings::Registry64Format : QSettings::NativeFormat);
}

#else

std::unique_ptr<QSettings> registry(const QString& key, bool) {
  // Only plain names become path segments, so a key can never point outside the root.
  QStringList segments;
  for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (part != "."_L1 && part != ".."_L1 && !part.contains(QLatin1Char('/')))
      segments << part;
  }
  const QString root = QString::fromStdString(os::sim::root());
  const QString path = root + "/registry/"_L1 + segments.join(QLatin1Char('/')) + ".ini"_L1;
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

#endif

}  // namespace davad::platform
