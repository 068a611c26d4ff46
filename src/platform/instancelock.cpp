#include "platform/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "platform/os/lock.h"
#include "platform/setaside.h"
#include "platform/systemreason.h"

namespace davad::platform {

namespace {

// The lines an older build's lock file writes and reads back: it counts the
// lock as held while a process of this id and program name runs.
std::string ownerLines() {
  const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
  const QByteArray lines = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program + '\n' +
                           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                           QSysInfo::bootUniqueId() + '\n';
  return lines.toStdString();
}

InstanceLock::State stateOf(os::LockState state) {
  switch (state) {
    case os::LockState::Taken:
      return InstanceLock::State::Taken;
    case os::LockState::Held:
      return InstanceLock::State::Held;
    case os::LockState::NotAFile:
      return InstanceLock::State::NotAFile;
    case os::LockState::Denied:
      return InstanceLock::State::Denied;
    case os::LockState::Failed:
      break;
  }
  return InstanceLock::State::Failed;
}

}  // namespace

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
  os::unlockFile(m_handle, QDir::toNativeSeparators(m_path).toStdWString());
}

InstanceLock::State InstanceLock::tryLock() {
  if (m_handle != 0)
    return State::Taken;
  const std::wstring native = QDir::toNativeSeparators(m_path).toStdWString();
  os::FileLock lock = os::lockFile(native);
  if (lock.state == os::LockState::NotAFile) {
    // Whatever it is, no instance holds it. Should moving it fail, a start
    // racing this one may have moved it already: the second try tells.
    setAside(m_path);
    lock = os::lockFile(native);
  }
  m_error = lock.error;
  if (lock.state == os::LockState::Taken) {
    m_handle = lock.handle;
    // Only an older build reads the lines; the lock holds without them.
    os::writeLockedFile(m_handle, ownerLines());
  }
  return stateOf(lock.state);
}

QString InstanceLock::errorText() const {
  return systemErrorText(m_error);
}

bool instanceMayRun(const QString& path) {
  return os::lockHolder(QDir::toNativeSeparators(path).toStdWString()) != os::LockHolder::Free;
}

}  // namespace davad::platform
