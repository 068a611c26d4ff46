#include "platform/os/netpath.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <optional>

#include "platform/os/folderpath.h"
#include "platform/os/shared/pathtext.h"

namespace davad::os {

namespace {

constexpr int kMaxLinks = 63;

// The target of the symbolic link or junction `path`, read from the link
// itself, a relative one taken in the link's folder; nullopt when `path` is
// neither.
std::optional<std::wstring> followedLink(const std::wstring& path) {
  std::uint32_t error = 0;
  const std::wstring target = linkTarget(path, &error);
  if (target.empty())
    return std::nullopt;
  if (readPathText(target).form != PathForm::Other)
    return target;
  return path.substr(0, path.find_last_of(L'\\') + 1) + target;
}

// `full` ("X:\..." on a local drive) with its first link replaced by that
// link's target; nullopt when no part of it is a link.
std::optional<std::wstring> firstLinkResolved(const std::wstring& full) {
  for (std::size_t end = full.find(L'\\', 3);; end = full.find(L'\\', end + 1)) {
    const std::wstring part = full.substr(0, end);
    if (part.size() > 3) {
      const DWORD attributes = GetFileAttributesW(part.c_str());
      // What does not exist holds no link further down either.
      if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (const std::optional<std::wstring> target = followedLink(part))
          return end == std::wstring::npos ? *target : *target + full.substr(end);
      }
    }
    if (end == std::wstring::npos)
      return std::nullopt;
  }
}

}  // namespace

bool isNetworkPath(const std::wstring& path) {
  std::wstring current = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    PathText text = readPathText(current);
    if (text.form == PathForm::Share || text.form == PathForm::Device)
      return true;
    // Relative and drive-relative paths are read against the working folders.
    std::uint32_t error = 0;
    text = readPathText(absolutePath(text.path, &error));
    if (text.form != PathForm::Drive)
      return text.form != PathForm::Other;
    const wchar_t root[] = {text.path[0], L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_REMOTE)
      return true;
    const std::optional<std::wstring> next = firstLinkResolved(text.path);
    if (!next)
      return false;
    current = *next;
  }
  return true;
}

}  // namespace davad::os
