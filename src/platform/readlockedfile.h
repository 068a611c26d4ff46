#pragma once

#include <QString>

#include <cstdint>

namespace davad::platform {

// A file held open for reading: while it lives, others may read the file but
// neither write, rename nor delete it.
class ReadLockedFile {
 public:
  explicit ReadLockedFile(const QString& path);
  ~ReadLockedFile();
  ReadLockedFile(const ReadLockedFile&) = delete;
  ReadLockedFile& operator=(const ReadLockedFile&) = delete;

  bool isOpen() const { return m_handle != 0; }
  // The system's error code when the file could not be opened.
  quint32 error() const { return m_error; }
  void close();

 private:
  std::uintptr_t m_handle = 0;
  quint32 m_error = 0;
};

}  // namespace davad::platform
