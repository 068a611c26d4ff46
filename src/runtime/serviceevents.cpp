#include "runtime/serviceevents.h"

#include <QJsonDocument>

namespace davad {

std::optional<QJsonObject> takeServiceEvent(QByteArray& buffer) {
  const qsizetype newline = buffer.indexOf('\n');
  if (newline < 0)
    return std::nullopt;
  const QByteArray line = buffer.left(newline);
  buffer.remove(0, newline + 1);
  return QJsonDocument::fromJson(line).object();
}

}  // namespace davad
