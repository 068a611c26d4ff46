#include <string>

#include "child.h"
#include "platform/os/lock.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

// One holder at a time; others may read its lines but not take, replace or
// delete the file; released, the file is gone and the lock free.
void oneHolderAtATime(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"lock") + L"\\instance.lock";
  lane::writeWholeFile(path, "not a process id");
  check.expect(davad::os::lockHolder(path) == davad::os::LockHolder::Free, "a stale file was told held");

  const davad::os::FileLock first = davad::os::lockFile(path);
  if (!check.expect(first.state == davad::os::LockState::Taken,
                    "a stale file was not taken, error " + std::to_string(first.error)))
    return;
  check.expect(davad::os::writeLockedFile(first.handle, "42\n"), "the lines could not be written");
  check.expect(lane::readWholeFile(path) == "42\n", "a reader saw \"" + lane::readWholeFile(path) + "\"");
  const davad::os::FileLock second = davad::os::lockFile(path);
  check.expect(second.state == davad::os::LockState::Held, "a second open was not kept out");
  check.expect(davad::os::lockHolder(path) == davad::os::LockHolder::Held, "the held lock was told free");
  check.expect(!DeleteFileW(path.c_str()), "the held file could be deleted");

  davad::os::unlockFile(first.handle, path);
  check.expect(GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES, "the released file stayed");
  check.expect(davad::os::lockHolder(path) == davad::os::LockHolder::Free, "a missing file was told held");
  const davad::os::FileLock next = davad::os::lockFile(path);
  check.expect(next.state == davad::os::LockState::Taken, "the released lock was not free");
  davad::os::unlockFile(next.handle, path);
}

// A folder at the name is no lock file: refused untouched, and held by
// nobody.
void folderIsNotAFile(lane::Check& check) {
  const std::wstring path = lane::freshFolder(L"lockfolder") + L"\\instance.lock";
  CreateDirectoryW(path.c_str(), nullptr);
  const davad::os::LockHolder holder = davad::os::lockHolder(path);
  check.expect(holder == davad::os::LockHolder::Free,
               "a folder at the name was told " + std::to_string(static_cast<int>(holder)));
  const davad::os::FileLock lock = davad::os::lockFile(path);
  check.expect(lock.state == davad::os::LockState::NotAFile, "a folder was not refused");
  davad::os::unlockFile(lock.handle, path);
  check.expect((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0, "the folder was touched");
}

// A lock file nobody holds that has a second name may be another of the
// client's files: refused, and the other name keeps its content.
void hardLinkedFileIsRefused(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"locklinked");
  const std::wstring path = folder + L"\\instance.lock";
  const std::wstring other = folder + L"\\store.dat";
  DeleteFileW(path.c_str());
  lane::writeWholeFile(other, "the user's servers");
  if (!check.expect(CreateHardLinkW(path.c_str(), other.c_str(), nullptr),
                    "the second name could not be made, error " + std::to_string(GetLastError())))
    return;
  const davad::os::FileLock lock = davad::os::lockFile(path);
  check.expect(lock.state == davad::os::LockState::NotAFile, "a file of two names was not refused");
  // Taken, the lock would get its holder's lines.
  if (lock.state == davad::os::LockState::Taken)
    davad::os::writeLockedFile(lock.handle, "42\n");
  davad::os::unlockFile(lock.handle, path);
  check.expect(lane::readWholeFile(other) == "the user's servers",
               "the other name now holds \"" + lane::readWholeFile(other) + "\"");
}

// A second name given to a held lock file leaves it with its holder: the
// next start finds it held under either name, and its lines stay.
void heldFileWithASecondNameStaysHeld(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"lockheldlinked");
  const std::wstring path = folder + L"\\instance.lock";
  const std::wstring other = folder + L"\\other";
  DeleteFileW(other.c_str());
  const davad::os::FileLock first = davad::os::lockFile(path);
  if (!check.expect(first.state == davad::os::LockState::Taken, "the lock was not taken"))
    return;
  davad::os::writeLockedFile(first.handle, "42\n");
  // Windows may refuse the name while the holder shares no writing.
  const bool linked = CreateHardLinkW(other.c_str(), path.c_str(), nullptr);
  for (const std::wstring& name : {path, other}) {
    if (name == other && !linked)
      continue;
    const davad::os::FileLock second = davad::os::lockFile(name);
    check.expect(
        second.state == davad::os::LockState::Held,
        lane::narrow(name) + " was not found held, state " + std::to_string(static_cast<int>(second.state)));
    if (second.state == davad::os::LockState::Taken)
      davad::os::unlockFile(second.handle, name);
  }
  check.expect(lane::readWholeFile(path) == "42\n",
               "the holder's lines are now \"" + lane::readWholeFile(path) + "\"");
  davad::os::unlockFile(first.handle, path);
}

// A lock file with no folder to lie in, its path running through a file,
// through a junction to itself or past the system's limit of reparse
// points, or too long a name, is held by nobody, whatever error the file
// system gives for it; one the user may not open cannot be told.
void lockNoPathReachesIsFree(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"lock through file");
  const std::wstring file = folder + L"\\file";
  lane::writeWholeFile(file, "not a folder");
  const std::wstring path = file + L"\\instance.lock";
  check.expect(davad::os::lockHolder(path) == davad::os::LockHolder::Free,
               "a path through a file was not free");
  const std::wstring self = folder + L"\\self";
  CreateDirectoryW(self.c_str(), nullptr);
  lane::seams::setPlayedReparsePoints({{self, lane::seams::junctionTo(self)}});
  const davad::os::LockHolder looped = davad::os::lockHolder(self + L"\\instance.lock");
  lane::seams::setPlayedReparsePoints({});
  check.expect(looped == davad::os::LockHolder::Free,
               "a path through a junction to itself was told " + std::to_string(static_cast<int>(looped)));
  const std::pair<DWORD, davad::os::LockHolder> played[] = {
      {ERROR_DIRECTORY, davad::os::LockHolder::Free},
      {ERROR_CANT_RESOLVE_FILENAME, davad::os::LockHolder::Free},
      {ERROR_FILENAME_EXCED_RANGE, davad::os::LockHolder::Free},
      {ERROR_ACCESS_DENIED, davad::os::LockHolder::Unknown},
  };
  for (const auto& [error, holder] : played) {
    lane::seams::setFailingOpens({{path, error}});
    const davad::os::LockHolder found = davad::os::lockHolder(path);
    lane::seams::setFailingOpens({});
    check.expect(found == holder, "an open failing with " + std::to_string(error) + " was told " +
                                      std::to_string(static_cast<int>(found)));
  }
}

const bool registered = lane::addRows({
    {"lock: one holder at a time, released with its file", oneHolderAtATime},
    {"lock: a folder at the name is refused and held by nobody", folderIsNotAFile},
    {"lock: a hard-linked lock file nobody holds is refused", hardLinkedFileIsRefused},
    {"lock: a held lock file given a second name stays held", heldFileWithASecondNameStaysHeld},
    {"lock: a lock file no path can reach is free", lockNoPathReachesIsFree},
});

}  // namespace
