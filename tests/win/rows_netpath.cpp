#include <string>

#include "child.h"
#include "platform/os/netpath.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

// The lane's prefix has N: as a network drive (tests/win/lane.sh).
namespace {

struct PathCase {
  const wchar_t* path;
  bool network;
};

void pathsAreJudgedWhole(lane::Check& check) {
  const PathCase cases[] = {
      {L"N:\\list.txt", true},
      {L"n:/list.txt", true},
      {L"N:list.txt", true},
      {L"\\\\?\\N:\\list.txt", true},
      {L"\\\\srv\\share\\list.txt", true},
      {L"//srv/share/list.txt", true},
      {L"\\\\?\\UNC\\srv\\share\\list.txt", true},
      {L"\\\\.\\pipe\\VodevUVO.Service", true},
      {L"C:\\windows\\win.ini", false},
      {L"\\\\?\\C:\\windows\\win.ini", false},
      {L"\\\\.\\C:\\", false},
      {L"", false},
  };
  for (const PathCase& c : cases)
    check.expect(davad::os::isNetworkPath(c.path) == c.network,
                 lane::narrow(c.path) + (c.network ? ": not seen as network" : ": seen as network"));
}

// A relative or rooted path is read against the working folder.
void relativePathsFollowTheWorkingFolder(lane::Check& check) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  if (!check.expect(SetCurrentDirectoryW(L"N:\\"), "the working folder cannot be on N:"))
    return;
  check.expect(davad::os::isNetworkPath(L"list.txt"), "a relative path on N: is not seen as network");
  check.expect(davad::os::isNetworkPath(L"\\list.txt"), "a rooted path on N: is not seen as network");
  SetCurrentDirectoryW(L"C:\\windows");
  check.expect(!davad::os::isNetworkPath(L"win.ini"), "a relative path on C: is seen as network");
  SetCurrentDirectoryW(previous);
}

// On Windows a link in a parent folder leads the path onto the share.
void linksAreFollowedToTheShare(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"links");
  const std::wstring link = folder + L"\\to share";
  CreateSymbolicLinkW(link.c_str(), L"\\\\srv\\share",
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    check.skip(lane::underWine() ? "Wine makes no symbolic links (its call succeeds and creates nothing)"
                                 : "symbolic links need developer mode or the right to create them");
    return;
  }
  check.expect(davad::os::isNetworkPath(link + L"\\list.txt"), "a path under a link to a share is local");
  check.expect(!davad::os::isNetworkPath(folder + L"\\list.txt"), "a plain folder is seen as network");
  RemoveDirectoryW(link.c_str());
}

const bool registered = lane::addRows({
    {"netpath: shares, network drives and system names", pathsAreJudgedWhole},
    {"netpath: a relative path is read against the working folder", relativePathsFollowTheWorkingFolder},
    {"netpath: a link to a share in a parent folder is followed", linksAreFollowedToTheShare},
});

}  // namespace
