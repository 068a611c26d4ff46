#include "platform/shellsupport.h"

#include <QDir>

#include "platform/os/netpath.h"
#include "platform/os/shell.h"
#ifndef Q_OS_WIN
#include "platform/os/sim.h"
#endif

namespace davad::platform {

void restrictLibrarySearch() {
  os::restrictLibrarySearch();
}

std::optional<QStringList> commandLineArguments() {
  const std::optional<std::vector<std::wstring>> split = os::commandLineArguments();
  if (!split)
    return std::nullopt;
  QStringList arguments;
  arguments.reserve(static_cast<qsizetype>(split->size()));
  for (const std::wstring& argument : *split)
    arguments.append(QString::fromStdWString(argument));
  return arguments;
}

void trimWorkingSet() {
  os::trimWorkingSet();
}

bool isNetworkPath(const QString& path) {
  return os::isNetworkPath(path.toStdWString());
}

#ifdef Q_OS_WIN

QString standInFolderFault() {
  return {};
}

#else

namespace {

// What stands at the root's name instead of a folder of the user's own.
QString rootFaultText(os::sim::RootFault fault) {
  switch (fault) {
    case os::sim::RootFault::Link:
      return QStringLiteral("на её месте ссылка");
    case os::sim::RootFault::NotAFolder:
      return QStringLiteral("на её месте лежит не папка");
    case os::sim::RootFault::Foreign:
      return QStringLiteral("она принадлежит другому пользователю");
    case os::sim::RootFault::OpenToOthers:
      return QStringLiteral("она открыта не только владельцу (права должны быть 700)");
    case os::sim::RootFault::None:
    case os::sim::RootFault::Unmade:
      break;
  }
  return {};
}

}  // namespace

QString standInFolderFault() {
  const os::sim::RootFault fault = os::sim::rootFault();
  const QString folder = QDir::toNativeSeparators(QString::fromStdString(os::sim::root()));
  if (fault == os::sim::RootFault::None)
    return {};
  if (fault == os::sim::RootFault::Unmade)
    return QStringLiteral("Не удалось создать папку %1 для состояния заменителя служб Windows.").arg(folder);
  return QStringLiteral(
             "Папка %1, где хранится состояние заменителя служб Windows, не подходит: %2. Удалите "
             "или переименуйте её и запустите программу снова.")
      .arg(folder, rootFaultText(fault));
}

#endif

void setDarkTitleBar(quintptr window, int rgb) {
  os::setDarkTitleBar(static_cast<std::uintptr_t>(window), static_cast<std::uint32_t>(rgb));
}

}  // namespace davad::platform
