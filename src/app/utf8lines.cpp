#include "app/utf8lines.h"

#include <QStringDecoder>

#include <utility>

namespace davad {

void Utf8Lines::append(QByteArrayView bytes) {
  const qsizetype firstEnd = bytes.indexOf('\n') + 1;
  if (firstEnd == 0) {
    m_tail += bytes;
    return;
  }
  if (m_tail.isEmpty()) {
    decode(bytes.first(firstEnd));
  } else {
    m_tail += bytes.first(firstEnd);
    decode(m_tail);
    m_tail.clear();
  }
  const qsizetype lastEnd = bytes.lastIndexOf('\n') + 1;
  decode(bytes.sliced(firstEnd, lastEnd - firstEnd));
  m_tail += bytes.sliced(lastEnd);
}

QString Utf8Lines::finish() {
  decode(m_tail);
  m_tail.clear();
  m_started = false;
  return std::exchange(m_text, {});
}

void Utf8Lines::decode(QByteArrayView bytes) {
  if (bytes.isEmpty())
    return;
  // Only the text's very first byte-order mark is dropped, as decoding the
  // whole drops it; a later piece keeps its own.
  if (m_started && bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")))
    m_text += QChar(0xFEFF);
  m_started = true;
  // Each piece ends a line (or the text), so a decoder of its own reads it as
  // the whole would; it writes straight into the text.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const qsizetype before = m_text.size();
  m_text.resize(before + bytes.size());
  const QChar* end = decoder.appendToBuffer(m_text.data() + before, bytes);
  m_text.truncate(end - m_text.constData());
}

}  // namespace davad
