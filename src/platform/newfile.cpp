#include "platform/newfile.h"

#include <QDir>

#include "platform/direntry.h"
#include "platform/os/file.h"
#include "platform/systemreason.h"

namespace davad::platform {

NewFile::~NewFile() {
  close();
}

bool NewFile::open(const QString& path) {
  close();
  m_path = path;
  m_error.clear();
  if (!removeEntry(path)) {
    m_error = QStringLiteral("на месте файла папка");
    return false;
  }
  const os::OpenedFile file = os::createNewFile(QDir::toNativeSeparators(path).toStdWString());
  m_handle = file.handle;
  return m_handle != 0 || failed(file.error);
}

bool NewFile::write(QByteArrayView bytes) {
  if (m_handle == 0)
    return failed(0);
  const std::uint32_t code = os::writeFile(m_handle, bytes.data(), bytes.size());
  return code == 0 || failed(code);
}

bool NewFile::sync() {
  if (m_handle == 0)
    return failed(0);
  const std::uint32_t code = os::syncFile(m_handle);
  return code == 0 || failed(code);
}

void NewFile::close() {
  os::closeFile(m_handle);
  m_handle = 0;
}

bool NewFile::failed(std::uint32_t code) {
  m_error = code == 0 ? QStringLiteral("файл не открыт") : systemErrorText(code);
  return false;
}

}  // namespace davad::platform
