#include "platform/regularfile.h"

#include "platform/os/file.h"

#include <QDir>

namespace davad::platform {

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit) {
  const os::OpenedFile file = os::openRegularRead(QDir::toNativeSeparators(path).toStdWString());
  if (file.handle == 0)
    return std::nullopt;
  std::optional<QByteArray> bytes;
  if (file.size <= static_cast<std::uint64_t>(limit)) {
    // Read rather than mapped: a mapping faults when another process cuts
    // the file short underneath it.
    bytes.emplace(static_cast<qsizetype>(file.size), Qt::Uninitialized);
    const std::int64_t read = os::readFile(file.handle, bytes->data(), bytes->size());
    if (read < 0)
      bytes.reset();
    else
      bytes->truncate(static_cast<qsizetype>(read));
  }
  os::closeFile(file.handle);
  return bytes;
}

}  // namespace davad::platform
