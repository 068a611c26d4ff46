#include "model/util_ids.h"

#include <QRandomGenerator>

namespace davad {

namespace {

// Two polynomial hashes of the code units modulo 2^30: h1 = h1 * 31 + unit and
// h2 = h2 * 131 + unit + 7 per unit. Unsigned 64-bit arithmetic wraps modulo
// 2^64, a multiple of 2^30, so masking once at the end gives the same value as
// masking after every step; four units per round keep the multiplications off
// the chain that carries the hash from one round to the next.
class IdHash {
 public:
  void add(QStringView text) {
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    for (; end - unit >= 4; unit += 4) {
      const quint64 u0 = unit[0], u1 = unit[1], u2 = unit[2], u3 = unit[3];
      m_h1 = m_h1 * pow31[4] + (u0 * pow31[3] + u1 * pow31[2] + u2 * pow31[1] + u3);
      m_h2 = m_h2 * pow131[4] + (u0 * pow131[3] + u1 * pow131[2] + u2 * pow131[1] + u3 + sevens);
    }
    for (; unit != end; ++unit) {
      m_h1 = m_h1 * 31 + *unit;
      m_h2 = m_h2 * 131 + *unit + 7;
    }
  }

  QString id() const {
    constexpr quint64 mask = 0x3fffffff;
    quint64 h1 = m_h1 & mask;
    quint64 h2 = m_h2 & mask;
    // Both halves as eight lower-case hex digits, written in place.
    QString id(16, Qt::Uninitialized);
    QChar* out = id.data();
    for (int i = 7; i >= 0; --i) {
      out[i] = QLatin1Char("0123456789abcdef"[h1 & 15]);
      out[8 + i] = QLatin1Char("0123456789abcdef"[h2 & 15]);
      h1 >>= 4;
      h2 >>= 4;
    }
    return id;
  }

 private:
  static constexpr quint64 pow31[5] = {1, 31, 31 * 31, 31 * 31 * 31, 31 * 31 * 31 * 31};
  static constexpr quint64 pow131[5] = {1, 131, 131 * 131, 131 * 131 * 131, 131ULL * 131 * 131 * 131};
  // The "+ 7" of four units, carried to the end of the round.
  static constexpr quint64 sevens = 7 * (pow131[3] + pow131[2] + pow131[1] + 1);

  quint64 m_h1 = 5381;
  quint64 m_h2 = 11069;
};

}  // namespace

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
  IdHash hash;
  hash.add(text);
  return hash.id();
}

QString hashId(std::initializer_list<QStringView> pieces) {
  IdHash hash;
  for (const QStringView piece : pieces)
    hash.add(piece);
  return hash.id();
}

}  // namespace davad
