#include "platform/registry.h"

#include <QDir>
#include <QStringList>

#ifdef Q_OS_WIN
#include "platform/os/registry.h"
#else
#include "platform/os/sim.h"
#endif

using namespace Qt::StringLiterals;

namespace davad::platform {

#ifdef Q_OS_WIN

std::unique_ptr<QSettings> registry(const QString& key) {
  return std::make_unique<QSettings>(key, QSettings::NativeFormat);
}

std::wstring registryLocation(const QString& key) {
  return key.toStdWString();
}

QString registryString64(const QString& key, const QString& name) {
  const auto value =
      os::readRegistryString(key.toStdWString(), name.toStdWString(), os::RegistryView::Bits64);
  return value ? QString::fromStdWString(*value) : QString();
}

// The settings layer would read a binary value as text.
QByteArray registryBinary(const QString& key, const QString& name) {
  const auto value =
      os::readRegistryBinary(key.toStdWString(), name.toStdWString(), os::RegistryView::Native);
  return value
             ? QByteArray(reinterpret_cast<const char*>(value->data()), static_cast<qsizetype>(value->size()))
             : QByteArray();
}

#else

namespace {

QString simKeyFile(const QString& key) {
  // Only plain names become path segments, so a key can never point outside the root.
  QStringList segments;
  for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (part != "."_L1 && part != ".."_L1 && !part.contains(QLatin1Char('/')))
      segments << part;
  }
  const QString root = QString::fromStdString(os::sim::root());
  return root + "/registry/"_L1 + segments.join(QLatin1Char('/')) + ".ini"_L1;
}

}  // namespace

std::unique_ptr<QSettings> registry(const QString& key) {
  return std::make_unique<QSettings>(simKeyFile(key), QSettings::IniFormat);
}

std::wstring registryLocation(const QString& key) {
  return simKeyFile(key).toStdWString();
}

QString registryString64(const QString& key, const QString& name) {
  return registry(key)->value(name).toString();
}

QByteArray registryBinary(const QString& key, const QString& name) {
  const QVariant value = registry(key)->value(name);
  return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

#endif

}  // namespace davad::platform
