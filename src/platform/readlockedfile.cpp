#include "platform/readlockedfile.h"

#include "platform/os/file.h"

#include <QDir>

namespace davad::platform {

ReadLockedFile::ReadLockedFile(const QString& path) {
  const os::HeldFile held = os::openSharedRead(QDir::toNativeSeparators(path).toStdWString());
  m_handle = held.handle;
  m_error = held.error;
}

ReadLockedFile::~ReadLockedFile() {
  close();
}

void ReadLockedFile::close() {
  os::closeFile(m_handle);
  m_handle = 0;
}

}  // namespace davad::platform
