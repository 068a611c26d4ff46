#pragma once

#include <cstdint>
#include <string>

#include "platform/os/file.h"

namespace davad::os {

enum class LockState {
  Taken,     // the lock is the caller's until unlockFile or the process's end
  Held,      // another open of the file holds it
  NotAFile,  // the name holds a folder, a pipe, a device, a link, or a file of several names nobody holds
  Denied,    // the system refused access to the file or its folder
  Failed,    // any other failure (a missing folder among them)
};

struct FileLock {
  LockState state = LockState::Failed;
  FileHandle handle = 0;    // set when taken
  std::uint32_t error = 0;  // the system's error code when denied or failed
};

// Takes the exclusive lock of the regular file `path`, creating it (owner
// read and write) when it is missing, without waiting for anyone. The system
// lets go of the lock when its process ends, however it ends, so whatever a
// dead holder left in the file never holds a start up. A link is never
// followed and a pipe never waited on; whatever else the name holds is
// refused untouched. A file some process holds is never refused: that it has
// other names is judged only once its lock was free.
FileLock lockFile(const std::wstring& path);
// Whether a process holds the lock of `path` now, looked at without
// creating, changing or taking anything: Free only when none can (no file
// stands there, the path runs through a file, through links in a loop or
// past the system's limit, is too long a name or, on POSIX, runs through a
// folder the user may not enter, or nobody holds it); Unknown when it could
// not be told.
enum class LockHolder { Free, Held, Unknown };
LockHolder lockHolder(const std::wstring& path);
// Replaces the content of the locked file with `bytes`; false when that failed.
bool writeLockedFile(FileHandle handle, const std::string& bytes);
// Removes the locked file `path` (when the name still holds it) and lets go
// of the lock. A start that opened the file before it was removed does not
// take the removed file: lockFile takes a lock only while the name holds it.
void unlockFile(FileHandle handle, const std::wstring& path);

}  // namespace davad::os
