#include "platform/os/netpath.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <winioctl.h>
// clang-format on

#include <optional>
#include <vector>

#include "platform/os/shared/pathtext.h"

namespace davad::os {

namespace {

constexpr int kMaxLinks = 63;

// The user-mode headers lack the layout of a link's reparse data.
struct LinkReparseData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
};
constexpr ULONG kSymlinkRelative = 1;

std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return {};
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size)
    return {};
  full.resize(written);
  return full;
}

// The target of the symbolic link or junction `path`, read from the link
// itself; nullopt when `path` is neither.
std::optional<std::wstring> linkTarget(const std::wstring& path) {
  const HANDLE link =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (link == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  const bool read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), &size, nullptr) != FALSE;
  CloseHandle(link);
  if (!read || size < sizeof(LinkReparseData))
    return std::nullopt;
  const auto* data = reinterpret_cast<const LinkReparseData*>(buffer.data());
  // A symbolic link has a flags word before its names; a junction does not.
  std::size_t names = sizeof(LinkReparseData);
  bool relative = false;
  if (data->tag == IO_REPARSE_TAG_SYMLINK) {
    relative = (*reinterpret_cast<const ULONG*>(buffer.data() + names) & kSymlinkRelative) != 0;
    names += sizeof(ULONG);
  } else if (data->tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return std::nullopt;
  }
  if (names + data->substituteOffset + data->substituteLength > size)
    return std::nullopt;
  std::wstring target(reinterpret_cast<const wchar_t*>(buffer.data() + names + data->substituteOffset),
                      data->substituteLength / sizeof(wchar_t));
  // The system's "\??\" names are the "\\?\" names of the Win32 calls.
  if (target.rfind(L"\\??\\", 0) == 0)
    target[1] = L'\\';
  if (relative)
    target = path.substr(0, path.find_last_of(L'\\') + 1) + target;
  return target;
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
        if (const std::optional<std::wstring> target = linkTarget(part))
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
    text = readPathText(fullPath(text.path));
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
