#include "model/util_ids.h"

#include <QRandomGenerator>

namespace davad {

QString randomId(int byteCount) {
  QString id;
  if (byteCount < 1)
    return id;
  id.reserve(byteCount * 2);
  for (int i = 0; i < byteCount; ++i) {
    const quint32 byte = QRandomGenerator::system()->generate() >> 24;
    id.append(QString::number(byte, 16).rightJustified(2, QLatin1Char('0')));
  }
  return id;
}

QString hashId(const QString& text) {
  // Unsigned 64-bit steps: a 30-bit value times 131 plus a code unit cannot overflow.
  constexpr quint64 mask = 0x3fffffff;
  quint64 h1 = 5381;
  quint64 h2 = 11069;
  for (const QChar c : text) {
    const quint64 unit = c.unicode();
    h1 = (h1 * 31 + unit) & mask;
    h2 = (h2 * 131 + unit + 7) & mask;
  }
  // Both halves as eight lower-case hex digits, written in place.
  QString id(16, Qt::Uninitialized);
  for (int i = 7; i >= 0; --i) {
    id[i] = QLatin1Char("0123456789abcdef"[h1 & 15]);
    id[8 + i] = QLatin1Char("0123456789abcdef"[h2 & 15]);
    h1 >>= 4;
    h2 >>= 4;
  }
  return id;
}

}  // namespace davad
