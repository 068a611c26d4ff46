#include <string>

#include "child.h"
#include "platform/os/netpath.h"
#include "runner.h"
#include "seams.h"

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
      {L"C:\\windows \\win.ini", true},  // a name the walk cannot ask about alone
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

// On Windows a link in a parent folder leads the path onto the share,
// through a relative link to it too; one to a local folder or to a volume
// mounted in a folder does not.
void linksAreFollowedToTheShare(lane::Check& check) {
  using lane::seams::reparseData;
  const std::wstring folder = lane::freshFolder(L"links");
  const std::wstring toShare = folder + L"\\to share";
  const std::wstring relative = folder + L"\\relative";
  const std::wstring local = folder + L"\\local";
  const std::wstring toLocal = folder + L"\\to local";
  const std::wstring toVolume = folder + L"\\to volume";
  for (const std::wstring& path : {toShare, relative, local, toLocal, toVolume})
    CreateDirectoryW(path.c_str(), nullptr);
  lane::seams::setPlayedReparsePoints({
      {toShare, {{}, reparseData(IO_REPARSE_TAG_SYMLINK, L"\\??\\UNC\\srv\\share")}},
      {relative, {toShare, reparseData(IO_REPARSE_TAG_SYMLINK, L"to share", SYMLINK_FLAG_RELATIVE)}},
      {toLocal, lane::seams::junctionTo(local)},
      {toVolume,
       {{},
        reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\Volume{5eed0000-0000-0000-0000-00000000da7a}\\")}},
  });
  const std::pair<std::wstring, bool> cases[] = {
      {toShare, true}, {relative, true}, {toLocal, false}, {local, false}, {toVolume, false}};
  for (const auto& [link, network] : cases)
    check.expect(davad::os::isNetworkPath(link + L"\\list.txt") == network,
                 lane::narrow(link) + (network ? ": not seen as network" : ": seen as network"));
  lane::seams::setPlayedReparsePoints({});
}

const bool registered = lane::addRows({
    {"netpath: shares, network drives and system names", pathsAreJudgedWhole},
    {"netpath: a relative path is read against the working folder", relativePathsFollowTheWorkingFolder},
    {"netpath: a link to a share in a parent folder is followed", linksAreFollowedToTheShare},
});

}  // namespace
