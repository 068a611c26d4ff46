#include "app/resumemarker.h"

namespace davad::resume {

QByteArray markerContent(qint64 nowMs) {
  return QByteArray::number(nowMs);
}

bool isFresh(const QByteArray& content, qint64 nowMs) {
  bool ok = false;
  qint64 written = content.trimmed().toLongLong(&ok, 10);
  if (!ok)
    written = 0;
  return static_cast<quint64>(nowMs) - static_cast<quint64>(written) < kWindowMs;
}

}  // namespace davad::resume
