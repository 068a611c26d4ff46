#include "platform/shellsupport.h"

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
  const auto isSeparator = [](QChar c) { return c == u'/' || c == u'\\'; };
  if (path.size() < 2)
    return false;
  if (isSeparator(path.at(0)) && isSeparator(path.at(1)))
    return true;
  const QChar letter = path.at(0);
  const bool driveLetter = letter.unicode() < 128 && letter.isLetter() && path.at(1) == u':';
  return driveLetter && os::isRemoteDrive(static_cast<wchar_t>(letter.toUpper().unicode()));
}

void setDarkTitleBar(quintptr window, int rgb) {
  os::setDarkTitleBar(static_cast<std::uintptr_t>(window), static_cast<std::uint32_t>(rgb));
}

}  // namespace davad::platform
