#pragma once

#include <QCryptographicHash>
#include <QString>

#include "platform/newfile.h"

namespace davad::update {

// The sink of an installer download: the bytes go to the final path with
// ".part" appended, a new file of the client's own (never written through a
// link), and into a running SHA-256; only a file whose size and hash match is
// moved to the final path. Destroying it discards the part file.
class VerifiedFile {
 public:
  VerifiedFile() = default;
  ~VerifiedFile();
  VerifiedFile(const VerifiedFile&) = delete;
  VerifiedFile& operator=(const VerifiedFile&) = delete;

  // Each returns false with the reason in `*error`.
  bool open(const QString& finalPath, QString* error);
  bool write(const QByteArray& data, qint64 cap, QString* error);
  // An expected size of -1 leaves the size to the hash.
  bool finish(const QString& expectedSha256, qint64 expectedSize, QString* error);
  // Closes and removes the part file; the final file is never touched.
  void discard();

  QString path() const { return m_path; }
  qint64 written() const { return m_written; }

 private:
  bool failed(const QString& reason, QString* error);

  QString m_path;
  platform::NewFile m_file;
  QCryptographicHash m_hash{QCryptographicHash::Sha256};
  qint64 m_written = 0;
};

}  // namespace davad::update
