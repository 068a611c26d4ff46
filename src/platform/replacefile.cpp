#include "platform/replacefile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace davad::platform {

bool replaceFile(const QString& path, QByteArrayView bytes) {
  // The save file would write to where a link leads; the link goes first.
  if (QFileInfo(path).isSymLink() && !QFile::remove(path))
    return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(bytes.data(), bytes.size());
  return file.commit();
}

}  // namespace davad::platform
