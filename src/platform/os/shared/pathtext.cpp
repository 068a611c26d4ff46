#include "platform/os/shared/pathtext.h"

#include <cwctype>

namespace davad::os {

namespace {

bool startsWithDrive(const std::wstring& path, std::size_t at) {
  return path.size() >= at + 2 && path[at] < 128 && std::iswalpha(path[at]) && path[at + 1] == L':' &&
         (path.size() == at + 2 || isPathSeparator(path[at + 2]));
}

bool startsWithUnc(const std::wstring& path, std::size_t at) {
  return path.size() > at + 3 && std::towupper(path[at]) == L'U' && std::towupper(path[at + 1]) == L'N' &&
         std::towupper(path[at + 2]) == L'C' && isPathSeparator(path[at + 3]);
}

// "Volume{…}" at `at`, its braces closed before a separator or the end.
bool startsWithVolume(const std::wstring& path, std::size_t at) {
  static const std::wstring kVolume = L"volume{";
  if (path.size() < at + kVolume.size())
    return false;
  for (std::size_t i = 0; i < kVolume.size(); ++i) {
    if (std::towlower(path[at + i]) != static_cast<wint_t>(kVolume[i]))
      return false;
  }
  const std::size_t close = path.find(L'}', at + kVolume.size());
  return close != std::wstring::npos && (close + 1 == path.size() || isPathSeparator(path[close + 1]));
}

}  // namespace

bool isPathSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

PathText readPathText(const std::wstring& path) {
  if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) {
    const bool systemForm =
        path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && isPathSeparator(path[3]);
    if (!systemForm)
      return {PathForm::Share, path};
    if (startsWithUnc(path, 4))
      return {PathForm::Share, path};
    if (startsWithDrive(path, 4))
      return {PathForm::Drive, path.substr(4)};
    if (startsWithVolume(path, 4))
      return {PathForm::Volume, path};
    return {PathForm::Device, path};
  }
  if (path.size() >= 2 && path[0] < 128 && std::iswalpha(path[0]) && path[1] == L':')
    return {PathForm::Drive, path};
  return {PathForm::Other, path};
}

}  // namespace davad::os
