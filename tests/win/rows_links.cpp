#include <string>
#include <vector>

#include "child.h"
#include "platform/os/file.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <winioctl.h>
// clang-format on

// Links and junctions are the client's entries like any other: removed as
// themselves, never followed to what they name, never taken for a free name.
namespace {

bool present(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes the folder `junction` a junction to the folder `target`; the
// system's error code, 0 when made.
DWORD makeJunction(const std::wstring& junction, const std::wstring& target) {
  if (!CreateDirectoryW(junction.c_str(), nullptr))
    return GetLastError();
  const HANDLE folder = CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    return GetLastError();
  std::vector<unsigned char> data = lane::seams::reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\" + target);
  DWORD returned = 0;
  const bool set = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                                   static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
  const DWORD error = set ? 0 : GetLastError();
  CloseHandle(folder);
  if (!set)
    RemoveDirectoryW(junction.c_str());
  return error;
}

void junctionIsAnEntry(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"junction");
  const std::wstring target = folder + L"\\elsewhere";
  const std::wstring junction = folder + L"\\run";
  CreateDirectoryW(target.c_str(), nullptr);
  lane::writeWholeFile(target + L"\\held.json", "{}");
  if (const DWORD error = makeJunction(junction, target); error != 0) {
    check.skip((lane::underWine() ? "Wine makes no junctions (setting a mount point fails with error "
                                  : "no junction could be made here (error ") +
               std::to_string(error) + ")");
    return;
  }
  check.expect(davad::os::createFolder(junction) == ERROR_ALREADY_EXISTS,
               "a folder was made at the junction");
  const davad::os::OpenedFile file = davad::os::createNewFile(junction);
  check.expect(file.handle == 0, "a file was made at the junction");
  davad::os::closeFile(file.handle);
  check.expect(davad::os::removeEntry(junction) == 0, "the junction was not removed");
  check.expect(!present(junction), "the junction stayed");
  check.expect(isFolder(target) && lane::readWholeFile(target + L"\\held.json") == "{}",
               "what the junction named was touched");
}

void symbolicLinkIsAnEntry(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"symlink");
  const std::wstring target = folder + L"\\elsewhere";
  const std::wstring toFolder = folder + L"\\run";
  const std::wstring toNothing = folder + L"\\store.dat";
  CreateDirectoryW(target.c_str(), nullptr);
  lane::writeWholeFile(target + L"\\held.json", "{}");
  CreateSymbolicLinkW(toFolder.c_str(), target.c_str(),
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  CreateSymbolicLinkW(toNothing.c_str(), (folder + L"\\missing.dat").c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (!present(toFolder) || !present(toNothing)) {
    check.skip(lane::underWine() ? "Wine makes no symbolic links (its call succeeds and creates nothing)"
                                 : "symbolic links need developer mode or the right to create them");
    return;
  }
  const davad::os::OpenedFile file = davad::os::createNewFile(toNothing);
  check.expect(file.handle == 0, "a file was made at a link to nothing");
  davad::os::closeFile(file.handle);
  check.expect(!present(folder + L"\\missing.dat"), "the link to nothing was followed");
  check.expect(davad::os::createFolder(toNothing) == ERROR_ALREADY_EXISTS, "a folder was made at the link");
  for (const std::wstring& link : {toFolder, toNothing}) {
    check.expect(davad::os::removeEntry(link) == 0, lane::narrow(link) + ": the link was not removed");
    check.expect(!present(link), lane::narrow(link) + ": the link stayed");
  }
  check.expect(isFolder(target) && lane::readWholeFile(target + L"\\held.json") == "{}",
               "what the link named was touched");
}

const bool registered = lane::addRows({
    {"links: a junction is removed as itself and never made over", junctionIsAnEntry},
    {"links: a symbolic link is removed as itself and never followed", symbolicLinkIsAnEntry},
});

}  // namespace
