#include "app/logline.h"

namespace davad {

QString formatLogLine(const QTime& time, const QString& source, const QString& text) {
  return QStringLiteral("%1  %2  %3")
      .arg(time.toString(QStringLiteral("HH:mm:ss")), source.leftJustified(8), text);
}

bool isRealityRejection(const QString& source, const QString& text) {
  return source == QLatin1String("sing-box") && text.contains(QLatin1String("reality verification failed"));
}

}  // namespace davad
