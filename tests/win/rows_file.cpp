#include <string>

#include "child.h"
#include "platform/os/file.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

HANDLE openFor(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The installer is checked while held: nobody may change it in between.
void heldFileKeepsWritersOut(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"held") + L"\\setup.exe";
  lane::writeWholeFile(path, "MZ");

  const davad::os::HeldFile held = davad::os::openSharedRead(path);
  if (!check.expect(held.handle != 0, "could not hold the file, error " + std::to_string(held.error)))
    return;
  const HANDLE reader = openFor(path, GENERIC_READ);
  check.expect(reader != INVALID_HANDLE_VALUE, "another reader was kept out");
  CloseHandle(reader);
  const HANDLE writer = openFor(path, GENERIC_WRITE);
  check.expect(writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION,
               "a writer got in while the file was held");
  if (writer != INVALID_HANDLE_VALUE)
    CloseHandle(writer);
  check.expect(!DeleteFileW(path.c_str()), "the held file could be deleted");
  check.expect(!MoveFileW(path.c_str(), (path + L".old").c_str()), "the held file could be renamed");
  davad::os::closeFile(held.handle);
  check.expect(DeleteFileW(path.c_str()), "the released file could not be deleted");

  const davad::os::HeldFile missing = davad::os::openSharedRead(path);
  check.expect(missing.handle == 0 && missing.error == ERROR_FILE_NOT_FOUND,
               "a missing file: error " + std::to_string(missing.error));
}

// Only a regular file is read: a device or a folder is refused at once, and
// a file opened for reading stays free for others to change.
void onlyRegularFilesAreRead(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"regular");
  const std::wstring path = folder + L"\\store.dat";
  lane::writeWholeFile(path, "stored");

  const davad::os::OpenedFile file = davad::os::openRegularRead(path);
  if (check.expect(file.handle != 0 && file.size == 6,
                   "the file did not open, error " + std::to_string(file.error))) {
    check.expect(DeleteFileW(path.c_str()), "the file read could not be deleted");
    char bytes[8] = {};
    check.expect(davad::os::readFile(file.handle, bytes, 8) == 6 && std::string(bytes) == "stored",
                 "the bytes read differ");
    davad::os::closeFile(file.handle);
  }
  for (const std::wstring& other : {std::wstring(L"\\\\.\\NUL"), folder}) {
    const davad::os::OpenedFile refused = davad::os::openRegularRead(other);
    check.expect(refused.handle == 0, lane::narrow(other) + " was opened as a file");
    davad::os::closeFile(refused.handle);
  }
}

const bool registered = lane::addRows({
    {"file: a held file keeps writers, renames and deletes out", heldFileKeepsWritersOut},
    {"file: only regular files are read", onlyRegularFilesAreRead},
});

}  // namespace
