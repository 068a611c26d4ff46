#include "platform/os/pathgrammar.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "platform/os/folderpath.h"
#include "platform/os/shared/pathtext.h"

// Drives, shares and volumes, either slash, and reparse points up to the
// system's limit.
namespace davad::os {

namespace {

constexpr wchar_t kSeparator = L'\\';

// Where the names of a share's path begin: after its server and its share
// ("\\server\share", "\\?\UNC\server\share"); npos when it names no share.
std::size_t shareNamesStart(const std::wstring& path) {
  const std::size_t at = path[2] == L'?' || path[2] == L'.' ? 8 : 2;
  std::size_t end = at;
  for (int names = 0; names < 2 && end <= path.size(); ++names) {
    while (end < path.size() && !isPathSeparator(path[end]))
      ++end;
    if (names == 0)
      ++end;
  }
  return end > path.size() ? std::wstring::npos : end;
}

}  // namespace

wchar_t pathSeparator() {
  return kSeparator;
}

bool separatesNames(wchar_t c) {
  return isPathSeparator(c);
}

PathRoot rootOf(const std::wstring& path) {
  const PathText text = readPathText(path);
  switch (text.form) {
    case PathForm::Drive:
      return {text.path.substr(0, 2) + kSeparator, path.size() - text.path.size() + 2};
    case PathForm::Volume: {
      // "\\?\Volume{…}": a volume mounted in a folder is reached by its own name.
      const std::size_t end = path.find(L'}', 4) + 1;
      return {L"\\\\?\\" + path.substr(4, end - 4) + kSeparator, end};
    }
    case PathForm::Share: {
      const std::size_t end = shareNamesStart(path);
      if (end == std::wstring::npos)
        return {};
      const std::size_t at = path[2] == L'?' || path[2] == L'.' ? 8 : 2;
      return {L"\\\\" + path.substr(at, end - at) + kSeparator, end};
    }
    case PathForm::Device:
    case PathForm::Other:
      break;
  }
  return {};
}

bool isWholePath(const std::wstring& target) {
  return readPathText(target).form != PathForm::Other;
}

std::wstring rootedOnLinkRoot(const std::wstring& target, const std::wstring& linkFolder) {
  if (target.empty() || !isPathSeparator(target[0]) || isWholePath(target))
    return {};
  const std::wstring root = rootOf(linkFolder).root;
  return root.empty() ? std::wstring() : root.substr(0, root.size() - 1) + target;
}

// The system puts a relative target after the link's folder and takes "."
// and ".." from that text before it opens anything.
bool takesTargetDotsByText() {
  return true;
}

std::uint32_t lastNameError(const std::wstring& name) {
  return !name.empty() && (name.back() == L' ' || name.back() == L'.') ? ERROR_INVALID_NAME : 0;
}

LinkLimit linkLimit() {
  return {63, ERROR_CANT_RESOLVE_FILENAME};
}

std::wstring rootTarget(const std::wstring& root, std::uint32_t* error) {
  *error = 0;
  if (readPathText(root).form != PathForm::Drive)
    return {};
  return driveTarget(root.substr(0, 2), error);
}

bool isRemoteRoot(const std::wstring& root) {
  return readPathText(root).form == PathForm::Share || GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

}  // namespace davad::os
