#include "platform/os/folderpath.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <winioctl.h>
// clang-format on

#include <cstring>
#include <cwctype>
#include <functional>
#include <vector>

#include "platform/os/pathgrammar.h"

// How the system takes a path: completed by the text, through the links on
// it and the drives that stand for other folders.
namespace davad::os {

namespace {

// The text a call writes into a buffer of the size given, answering the size
// it needs (its end included) when the buffer is too small, or 0 on failure.
std::wstring grownText(const std::function<DWORD(wchar_t*, DWORD)>& write, std::uint32_t* error) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = write(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) {
      // Some calls refuse an empty name without saying why.
      *error = GetLastError() != 0 ? GetLastError() : ERROR_INVALID_NAME;
      return {};
    }
    if (length < text.size()) {
      *error = 0;
      text.resize(length);
      return text;
    }
    text.resize(length);
  }
}

bool startsWith(const std::wstring& text, const wchar_t* start) {
  return text.compare(0, std::wcslen(start), start) == 0;
}

// The header of a reparse point's data, and the names of a mount point or a
// symbolic link after it; the user-mode headers lack their layout.
struct ReparseHeader {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
};
struct LinkNames {
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
};
constexpr ULONG kSymlinkRelative = 1;

// The substitute name in a link's reparse data of `size` bytes; false when
// the data is of another kind or does not hold what its lengths say.
bool substituteName(const unsigned char* data, std::size_t size, std::wstring* name, std::uint32_t* error) {
  *error = ERROR_INVALID_REPARSE_DATA;
  ReparseHeader header{};
  if (size < sizeof header)
    return false;
  std::memcpy(&header, data, sizeof header);
  if (header.tag != IO_REPARSE_TAG_MOUNT_POINT && header.tag != IO_REPARSE_TAG_SYMLINK) {
    *error = ERROR_REPARSE_TAG_INVALID;
    return false;
  }
  // A symbolic link has a flags word before its names; a junction does not.
  const std::size_t names =
      sizeof header + sizeof(LinkNames) + (header.tag == IO_REPARSE_TAG_SYMLINK ? 4 : 0);
  const std::size_t end = sizeof header + header.dataLength;
  if (end > size || names > end)
    return false;
  LinkNames offsets{};
  std::memcpy(&offsets, data + sizeof header, sizeof offsets);
  ULONG flags = 0;
  if (header.tag == IO_REPARSE_TAG_SYMLINK)
    std::memcpy(&flags, data + sizeof header + sizeof offsets, sizeof flags);
  const std::size_t first = names + offsets.substituteOffset;
  if (offsets.substituteLength == 0 || offsets.substituteLength % sizeof(wchar_t) != 0 ||
      first + offsets.substituteLength > end)
    return false;
  name->resize(offsets.substituteLength / sizeof(wchar_t));
  std::memcpy(name->data(), data + first, offsets.substituteLength);
  // The system's "\??\" names are the "\\?\" names of the Win32 calls; a
  // relative link keeps its text as it stands.
  if ((flags & kSymlinkRelative) == 0 && startsWith(*name, L"\\??\\"))
    (*name)[1] = L'\\';
  *error = 0;
  return true;
}

// The folder a drive's device name stands for: a subst's "\??\C:\work", or
// a share behind a redirector's "\;X:<session>\" ("\Device\LanmanRedirector\;S:0123\server\share",
// "\Device\Mup\;LanmanRedirector\;S:0123\server\share"). Empty for anything
// else: a volume, a CD-ROM drive.
std::wstring folderOfDevice(const std::wstring& device) {
  if (startsWith(device, L"\\??\\UNC\\"))
    return L"\\\\" + device.substr(8);
  if (startsWith(device, L"\\??\\"))
    return device.substr(4);
  for (std::size_t at = device.find(L"\\;"); at != std::wstring::npos; at = device.find(L"\\;", at + 1)) {
    std::size_t end = at + 4;
    if (end > device.size() || !std::iswalpha(device[at + 2]) || device[at + 3] != L':')
      continue;
    while (end < device.size() && std::iswxdigit(device[end]))
      ++end;
    if (end > at + 4 && end + 1 < device.size() && device[end] == L'\\')
      return L"\\\\" + device.substr(end + 1);
  }
  return {};
}

}  // namespace

std::wstring absolutePath(const std::wstring& path, std::uint32_t* error) {
  return grownText(
      [&](wchar_t* text, DWORD size) { return GetFullPathNameW(path.c_str(), size, text, nullptr); }, error);
}

std::wstring resolvedPath(const std::wstring& path, std::uint32_t* error) {
  const HANDLE folder = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return {};
  }
  const std::wstring resolved = grownText(
      [&](wchar_t* text, DWORD size) {
        return GetFinalPathNameByHandleW(folder, text, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      },
      error);
  CloseHandle(folder);
  return resolved;
}

std::wstring linkTarget(const std::wstring& path, std::uint32_t* error) {
  // The link itself, with no right beyond reading its data.
  const HANDLE link =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (link == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return {};
  }
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  const bool read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &size, nullptr) != FALSE;
  *error = read ? 0 : GetLastError();
  CloseHandle(link);
  std::wstring target;
  if (!read || !substituteName(data.data(), size, &target, error))
    return {};
  // A junction or a mount point on another machine names a folder of that
  // machine's own disks, and its server follows it there: nothing here can
  // tell what that folder is.
  ULONG tag = 0;
  std::memcpy(&tag, data.data(), sizeof tag);
  if (tag == IO_REPARSE_TAG_MOUNT_POINT && isRemoteRoot(rootOf(path).root)) {
    *error = ERROR_NOT_SUPPORTED;
    return {};
  }
  return target;
}

std::wstring driveTarget(const std::wstring& drive, std::uint32_t* error) {
  std::wstring device(MAX_PATH, L'\0');
  // The answer is a list of names, the drive's current one first.
  while (QueryDosDeviceW(drive.c_str(), device.data(), static_cast<DWORD>(device.size())) == 0) {
    *error = GetLastError();
    if (*error != ERROR_INSUFFICIENT_BUFFER || device.size() > 0x10000)
      return {};
    device.resize(device.size() * 2);
  }
  *error = 0;
  return folderOfDevice(device.c_str());
}

}  // namespace davad::os
