#include "filecontent.h"

#include <QFile>

namespace davad::test {

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace davad::test
