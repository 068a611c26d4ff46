#include "model/utf8piecedecoder.h"

#include <QStringDecoder>

#include <utility>

namespace davad {

namespace {

// One past the first line end of `bytes`, 0 when it holds none; each byte is
// looked at about once.
qsizetype afterFirstEnd(QByteArrayView bytes) {
  const qsizetype lf = bytes.indexOf('\n');
  const qsizetype cr = bytes.first(lf < 0 ? bytes.size() : lf).indexOf('\r');
  return (cr >= 0 ? cr : lf) + 1;
}

// One past the last line end of `bytes`, 0 when it holds none.
qsizetype afterLastEnd(QByteArrayView bytes) {
  const qsizetype lf = bytes.lastIndexOf('\n');
  const qsizetype cr = bytes.sliced(lf + 1).lastIndexOf('\r');
  return (cr >= 0 ? lf + 1 + cr : lf) + 1;
}

}  // namespace

void Utf8PieceDecoder::append(QByteArrayView bytes) {
  const qsizetype firstEnd = afterFirstEnd(bytes);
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
  const qsizetype lastEnd = afterLastEnd(bytes);
  decode(bytes.sliced(firstEnd, lastEnd - firstEnd));
  m_tail += bytes.sliced(lastEnd);
}

QString Utf8PieceDecoder::finish() {
  decode(m_tail);
  m_tail.clear();
  m_started = false;
  return std::exchange(m_text, {});
}

void Utf8PieceDecoder::decode(QByteArrayView bytes) {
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
