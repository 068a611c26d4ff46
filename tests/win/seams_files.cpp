// Files and folders: reparse points and drives, which Wine cannot make,
// played over Wine's own files, and opens that fail. An entry played as a
// reparse point shows its attribute, tag and data; one with a target leads
// there as a link does for the opens of paths through it (a drive played as
// a subst leads to its folder, and so does a share or a volume played as a
// root), and past 63 links an open fails as Windows' does. A path may be
// played with a descriptor of its own or one that cannot be read, and the
// file information calls may be made to fail. Unlike Windows, which takes `..`
// from a path's text before it opens, a played link on the way is followed
// first: "link\.." leads above the link's target.
#include "seams_shared.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace lane::seams {

namespace {

std::map<std::wstring, std::wstring> g_pathSecurity;
std::map<std::wstring, DWORD> g_failingDescriptors;
std::map<HANDLE, std::wstring> g_openedPaths;
DWORD g_fileInformationError = 0;
std::map<std::wstring, PlayedReparsePoint> g_reparsePoints;
std::map<std::wstring, DWORD> g_failingOpens;
std::map<std::wstring, std::wstring> g_playedDrives;

bool isBelow(const std::wstring& path, const std::wstring& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == L'\\';
}

// Paths are followed and noted only while something is played, so the rows
// of other topics meet the system as it is.
bool playing() {
  return !g_reparsePoints.empty() || !g_playedDrives.empty() || !g_pathSecurity.empty() ||
         !g_failingDescriptors.empty();
}

// The played drive or root `path` lies on that leads to a folder, if any.
const std::pair<const std::wstring, std::wstring>* playedRoot(const std::wstring& path) {
  for (const auto& played : g_playedDrives) {
    const std::wstring& root = played.first;
    if (played.second.rfind(L"\\??\\", 0) == 0 && (path == root || isBelow(path, root)))
      return &played;
  }
  return nullptr;
}

// Where the system's open of `path` arrives through the played drives and
// links: each on the way is followed, the last entry only with `followLast`.
// False, with the system's error, past its limit of links.
bool arrive(std::wstring* path, bool followLast) {
  constexpr int kLinkLimit = 63;
  // "\\?\C:\x" names the entry that "C:\x" names.
  if (path->rfind(L"\\\\?\\", 0) == 0 && path->size() > 5 && (*path)[5] == L':')
    path->erase(0, 4);
  for (int links = 0; links <= kLinkLimit; ++links) {
    if (const auto* root = playedRoot(*path)) {
      // The root itself, with or without its separator, is the folder.
      const std::wstring below = path->substr(root->first.size());
      *path = root->second.substr(4) + (below == L"\\" ? L"" : below);
      continue;
    }
    const auto link = std::find_if(g_reparsePoints.begin(), g_reparsePoints.end(), [&](const auto& point) {
      return !point.second.target.empty() &&
             ((followLast && *path == point.first) || isBelow(*path, point.first));
    });
    if (link == g_reparsePoints.end())
      return true;
    *path = link->second.target + path->substr(link->first.size());
  }
  SetLastError(ERROR_CANT_RESOLVE_FILENAME);
  return false;
}

// What `byPath` plays for the entry `handle` was opened as, if anything.
template <typename Played>
const Played* playedFor(HANDLE handle, const std::map<std::wstring, Played>& byPath) {
  const auto opened = g_openedPaths.find(handle);
  if (opened == g_openedPaths.end())
    return nullptr;
  const auto played = byPath.find(opened->second);
  return played == byPath.end() ? nullptr : &played->second;
}

HANDLE WINAPI createFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (isPipePath(path))
    return openPipe(path, access, share, security, disposition, flags, templateFile);
  if (disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING)
    noteGiven(path, security);
  std::wstring arrived;
  if (path) {
    if (const auto failing = g_failingOpens.find(path); failing != g_failingOpens.end()) {
      SetLastError(failing->second);
      return INVALID_HANDLE_VALUE;
    }
    arrived = path;
    if (playing() && !arrive(&arrived, (flags & FILE_FLAG_OPEN_REPARSE_POINT) == 0))
      return INVALID_HANDLE_VALUE;
  }
  using Function = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  static const auto system = real<Function>(L"kernel32.dll", "CreateFileW");
  const HANDLE opened = system(arrived.empty() ? path : arrived.c_str(), access, share, security, disposition,
                               flags, templateFile);
  if (!arrived.empty() && opened != INVALID_HANDLE_VALUE && playing())
    g_openedPaths[opened] = arrived;
  return opened;
}

BOOL WINAPI createDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  noteGiven(path, security);
  std::wstring arrived = path ? path : L"";
  if (playing() && !arrive(&arrived, false))
    return FALSE;
  static const auto system =
      real<BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES)>(L"kernel32.dll", "CreateDirectoryW");
  return system(path ? arrived.c_str() : nullptr, security);
}

DWORD WINAPI getFileAttributes(LPCWSTR path) {
  std::wstring arrived = path ? path : L"";
  if (playing() && !arrive(&arrived, false))
    return INVALID_FILE_ATTRIBUTES;
  static const auto system = real<DWORD(WINAPI*)(LPCWSTR)>(L"kernel32.dll", "GetFileAttributesW");
  const DWORD attributes = system(path ? arrived.c_str() : nullptr);
  if (attributes != INVALID_FILE_ATTRIBUTES && g_reparsePoints.count(arrived) != 0)
    return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

DWORD WINAPI queryDosDevice(LPCWSTR drive, LPWSTR names, DWORD size) {
  const auto played = drive ? g_playedDrives.find(drive) : g_playedDrives.end();
  if (played == g_playedDrives.end()) {
    static const auto system =
        real<DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD)>(L"kernel32.dll", "QueryDosDeviceW");
    return system(drive, names, size);
  }
  // A list of names, each ended, and the list ended after them.
  const std::wstring& device = played->second;
  if (size < device.size() + 2) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(names, device.c_str(), device.size() + 1);
  names[device.size() + 1] = L'\0';
  return static_cast<DWORD>(device.size() + 2);
}

BOOL WINAPI deviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD returned, LPOVERLAPPED overlapped) {
  const PlayedReparsePoint* point =
      code == FSCTL_GET_REPARSE_POINT ? playedFor(device, g_reparsePoints) : nullptr;
  if (!point) {
    using Function = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    static const auto system = real<Function>(L"kernel32.dll", "DeviceIoControl");
    return system(device, code, in, inSize, out, outSize, returned, overlapped);
  }
  // What does not fit is cut off, as the system does.
  *returned = static_cast<DWORD>(std::min<std::size_t>(point->data.size(), outSize));
  std::memcpy(out, point->data.data(), *returned);
  if (*returned == point->data.size())
    return TRUE;
  SetLastError(ERROR_MORE_DATA);
  return FALSE;
}

BOOL WINAPI getFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  if (g_fileInformationError != 0) {
    SetLastError(g_fileInformationError);
    return FALSE;
  }
  static const auto system = real<BOOL(WINAPI*)(HANDLE, LPBY_HANDLE_FILE_INFORMATION)>(
      L"kernel32.dll", "GetFileInformationByHandle");
  const BOOL read = system(file, info);
  if (read && playedFor(file, g_reparsePoints))
    info->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return read;
}

BOOL WINAPI getFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                         DWORD size) {
  if (g_fileInformationError != 0) {
    SetLastError(g_fileInformationError);
    return FALSE;
  }
  static const auto system = real<BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>(
      L"kernel32.dll", "GetFileInformationByHandleEx");
  const BOOL read = system(file, kind, info, size);
  const PlayedReparsePoint* point = playedFor(file, g_reparsePoints);
  if (read && point && kind == FileAttributeTagInfo && point->data.size() >= sizeof(DWORD)) {
    auto* tagged = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(info);
    tagged->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    std::memcpy(&tagged->ReparseTag, point->data.data(), sizeof tagged->ReparseTag);
  }
  return read;
}

}  // namespace

const std::wstring* playedPathSecurity(HANDLE handle) {
  return playedFor(handle, g_pathSecurity);
}

const DWORD* failingDescriptor(HANDLE handle) {
  return playedFor(handle, g_failingDescriptors);
}

void setFailingDescriptors(const std::map<std::wstring, DWORD>& errorByPath) {
  g_failingDescriptors = errorByPath;
  g_openedPaths.clear();
}

void setPlayedPathSecurity(const std::map<std::wstring, std::wstring>& sddlByPath) {
  g_pathSecurity = sddlByPath;
  g_openedPaths.clear();
}

void setPlayedReparsePoints(const std::map<std::wstring, PlayedReparsePoint>& pointsByPath) {
  g_reparsePoints = pointsByPath;
  g_openedPaths.clear();
}

std::vector<unsigned char> reparseData(DWORD tag, const std::wstring& substitute, DWORD symlinkFlags) {
  const auto length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  // The substitute name and its end, then an empty name to show.
  const WORD names[] = {0, length, static_cast<WORD>(length + sizeof(wchar_t)), 0};
  std::vector<unsigned char> body(sizeof names);
  std::memcpy(body.data(), names, sizeof names);
  if (tag == IO_REPARSE_TAG_SYMLINK)
    body.insert(body.end(), reinterpret_cast<const unsigned char*>(&symlinkFlags),
                reinterpret_cast<const unsigned char*>(&symlinkFlags + 1));
  const auto* text = reinterpret_cast<const unsigned char*>(substitute.c_str());
  body.insert(body.end(), text, text + length);
  body.resize(body.size() + 2 * sizeof(wchar_t), 0);
  const auto dataLength = static_cast<WORD>(body.size());
  std::vector<unsigned char> data(8);
  std::memcpy(data.data(), &tag, sizeof tag);
  std::memcpy(data.data() + 4, &dataLength, sizeof dataLength);
  data.insert(data.end(), body.begin(), body.end());
  return data;
}

PlayedReparsePoint junctionTo(const std::wstring& target) {
  return {target, reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\" + target)};
}

void setFailingOpens(const std::map<std::wstring, DWORD>& errorByPath) {
  g_failingOpens = errorByPath;
}

void setPlayedDrives(const std::map<std::wstring, std::wstring>& deviceByDrive) {
  g_playedDrives = deviceByDrive;
}

void setFileInformationFails(DWORD error) {
  g_fileInformationError = error;
}

}  // namespace lane::seams

extern "C" {
HANDLE(WINAPI* __imp_CreateFileW)
(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = lane::seams::createFile;
BOOL(WINAPI* __imp_CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES) = lane::seams::createDirectory;
BOOL(WINAPI* __imp_GetFileInformationByHandle)
(HANDLE, LPBY_HANDLE_FILE_INFORMATION) = lane::seams::getFileInformationByHandle;
BOOL(WINAPI* __imp_GetFileInformationByHandleEx)
(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) = lane::seams::getFileInformationByHandleEx;
DWORD(WINAPI* __imp_GetFileAttributesW)(LPCWSTR) = lane::seams::getFileAttributes;
DWORD(WINAPI* __imp_QueryDosDeviceW)(LPCWSTR, LPWSTR, DWORD) = lane::seams::queryDosDevice;
BOOL(WINAPI* __imp_DeviceIoControl)
(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = lane::seams::deviceIoControl;
}
