#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace davad::platform {

// A file written from nothing at a name of the client's own: an entry at the
// name is removed first (a link as a link, never what it names), and the file
// is readable and writable by its owner only from its creation, before any
// byte is in it. Closing keeps it; the owner moves or removes it.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Each returns false with the reason in errorString().
  bool open(const QString& path);
  bool write(QByteArrayView bytes);
  // Pushes what was written to the disk.
  bool sync();
  void close();

  bool isOpen() const { return m_handle != 0; }
  QString path() const { return m_path; }
  QString errorString() const { return m_error; }

 private:
  bool failed(std::uint32_t code);

  QString m_path;
  std::uintptr_t m_handle = 0;
  QString m_error;
};

}  // namespace davad::platform
