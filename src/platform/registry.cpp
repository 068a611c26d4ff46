#include "platform/registry.h"

#include <QDir>
#include <QStringList>

#ifdef Q_OS_WIN
#include "platform/os/registry.h"
#else
#include <QFileInfo>

#include "platform/direntry.h"
#include "platform/os/sim.h"
#include "platform/setaside.h"
#include "platform/settingsformat.h"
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

// What the toolkit must not meet at a key's file or its lock file: it would
// write through a link, wait on a pipe and read a large file whole. A folder
// there only makes the key fail.
bool unfitKeyFile(const QString& path) {
  if (isLinkEntry(path))
    return true;
  const QFileInfo entry(path);
  return entry.exists() && !entry.isDir() && (!entry.isFile() || entry.size() > kSettingsMaxBytes);
}

// Moves whatever would lead the toolkit astray out of the way of the key's
// file `path` below `root`: a link in place of a folder on the way, and an
// unfit key or lock file.
void settleKeyFile(const QString& root, const QString& path) {
  for (qsizetype slash = path.indexOf(QLatin1Char('/'), root.size() + 1); slash >= 0;
       slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
    if (isLinkEntry(path.left(slash)))
      setAside(path.left(slash));
  }
  for (const QString& file : {path, path + ".lock"_L1}) {
    if (unfitKeyFile(file))
      setAside(file);
  }
}

QString simKeyFile(const QString& key) {
  // Only plain names become path segments, so a key can never point outside the root.
  QStringList segments;
  for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (part != "."_L1 && part != ".."_L1 && !part.contains(QLatin1Char('/')))
      segments << part;
  }
  const QString root = QString::fromStdString(os::sim::root());
  const QString path = root + u'/' + QLatin1StringView(os::sim::kRegistry.data(), os::sim::kRegistry.size()) +
                       u'/' + segments.join(QLatin1Char('/')) + ".ini"_L1;
  settleKeyFile(root, path);
  return path;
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
