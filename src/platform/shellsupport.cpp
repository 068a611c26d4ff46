#include "platform/shellsupport.h"

#include "platform/os/netpath.h"
#include "platform/os/shell.h"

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

void setDarkTitleBar(quintptr window, int rgb) {
  os::setDarkTitleBar(static_cast<std::uintptr_t>(window), static_cast<std::uint32_t>(rgb));
}

}  // namespace davad::platform
