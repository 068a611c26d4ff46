#pragma once

#include <QString>

#include "platform/os/file.h"

namespace davad::platform {

// The lock that makes one process the running instance of a data folder: a
// lock of the system on the file, free again the moment its holder ends, so
// no content the file was left with (empty after a power loss, a dead
// holder's lines, anything) holds a start up. The file keeps the lines an
// older build's lock file reads (process id, program name, host name, machine
// and boot ids), so an older build beside this one sees a running instance.
class InstanceLock {
 public:
  enum class State {
    Taken,
    Held,      // another process holds it: an instance runs
    Denied,    // the system refused access to the file or its folder
    NotAFile,  // something that is no file stands at the name and could not be moved
    Failed,
  };

  explicit InstanceLock(QString path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock when it is free, without waiting. A folder, a pipe, a
  // device or a link at the name is set aside first (never followed or read).
  State tryLock();
  // The system's own words for why the latest try was denied or failed;
  // empty when it gave no reason.
  QString errorText() const;

 private:
  QString m_path;
  os::FileHandle m_handle = 0;
  std::uint32_t m_error = 0;
};

// Whether an instance may run with the lock file `path`, looked at without
// creating, changing or taking anything: false only when none holds it.
bool instanceMayRun(const QString& path);

}  // namespace davad::platform
