#include "platform/regularfile.h"

#include "platform/os/file.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>

namespace davad::platform {

namespace {

// Opens `path` as a regular file of at most `limit` bytes and hands it to
// `read`, which returns nullopt when reading failed; nullopt too when the
// file is no regular one or is larger.
template <typename Read>
std::optional<QByteArray> withRegularFile(const QString& path, qint64 limit, Read read) {
  const os::OpenedFile file = os::openRegularRead(QDir::toNativeSeparators(path).toStdWString());
  if (file.handle == 0)
    return std::nullopt;
  std::optional<QByteArray> result;
  if (file.size <= static_cast<std::uint64_t>(limit))
    result = read(file);
  os::closeFile(file.handle);
  return result;
}

}  // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit) {
  return withRegularFile(path, limit, [](const os::OpenedFile& file) -> std::optional<QByteArray> {
    // Read rather than mapped: a mapping faults when another process cuts
    // the file short underneath it.
    QByteArray bytes(static_cast<qsizetype>(file.size), Qt::Uninitialized);
    const std::int64_t read = os::readFile(file.handle, bytes.data(), bytes.size());
    if (read < 0)
      return std::nullopt;
    bytes.truncate(static_cast<qsizetype>(read));
    return bytes;
  });
}

QString regularFileSha256(const QString& path, qint64 limit) {
  const std::optional<QByteArray> digest =
      withRegularFile(path, limit, [](const os::OpenedFile& file) -> std::optional<QByteArray> {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray piece(qsizetype(1) << 16, Qt::Uninitialized);
        // Up to the length at the opening, as a whole read would take.
        std::int64_t left = static_cast<std::int64_t>(file.size);
        std::int64_t read = 0;
        while (left > 0 && (read = os::readFile(file.handle, piece.data(),
                                                std::min<std::int64_t>(left, piece.size()))) > 0) {
          hash.addData(QByteArrayView(piece.constData(), static_cast<qsizetype>(read)));
          left -= read;
        }
        if (read < 0)
          return std::nullopt;
        return hash.result();
      });
  return digest ? QString::fromLatin1(digest->toHex()) : QString();
}

}  // namespace davad::platform
