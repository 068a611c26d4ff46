#include <string>

#include "child.h"
#include "platform/os/lock.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

std::string readAll(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "(not readable)";
  char bytes[256] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  return std::string(bytes, got);
}

// One holder at a time; others may read its lines but not take, replace or
// delete the file; released, the file is gone and the lock free.
void oneHolderAtATime(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"lock") + L"\\instance.lock";
  lane::writeWholeFile(path, "not a process id");

  const davad::os::FileLock first = davad::os::lockFile(path);
  if (!check.expect(first.state == davad::os::LockState::Taken,
                    "a stale file was not taken, error " + std::to_string(first.error)))
    return;
  check.expect(davad::os::writeLockedFile(first.handle, "42\n"), "the lines could not be written");
  check.expect(readAll(path) == "42\n", "a reader saw \"" + readAll(path) + "\"");
  const davad::os::FileLock second = davad::os::lockFile(path);
  check.expect(second.state == davad::os::LockState::Held, "a second open was not kept out");
  check.expect(!DeleteFileW(path.c_str()), "the held file could be deleted");

  davad::os::unlockFile(first.handle, path);
  check.expect(GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES, "the released file stayed");
  const davad::os::FileLock next = davad::os::lockFile(path);
  check.expect(next.state == davad::os::LockState::Taken, "the released lock was not free");
  davad::os::unlockFile(next.handle, path);
}

// A folder at the name is no lock file: refused untouched.
void folderIsNotAFile(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"lockfolder") + L"\\instance.lock";
  CreateDirectoryW(path.c_str(), nullptr);
  const davad::os::FileLock lock = davad::os::lockFile(path);
  check.expect(lock.state == davad::os::LockState::NotAFile, "a folder was not refused");
  davad::os::unlockFile(lock.handle, path);
  check.expect((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0, "the folder was touched");
}

const bool registered = lane::addRows({
    {"lock: one holder at a time, released with its file", oneHolderAtATime},
    {"lock: a folder at the name is refused", folderIsNotAFile},
});

}  // namespace
