#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace davad {

// UTF-8 that comes in pieces, decoded exactly as QString::fromUtf8 of all of
// it, each part as soon as its line has ended.
//
// Parts are cut at line ends, a line feed or a carriage return, where no
// UTF-8 sequence can be cut, and each part is decoded on its own. A stateful
// decoder fed the pieces as they come would not do: on broken bytes it
// differs from QString::fromUtf8 of the whole (about 138,700 of 200,000
// random cuts of text with invalid bytes came out otherwise, none of text
// with valid ones).
class Utf8PieceDecoder {
 public:
  void reserve(qsizetype units) { m_text.reserve(units); }
  void append(QByteArrayView bytes);
  // The bytes appended whose line has not ended yet.
  qsizetype pending() const { return m_tail.size(); }
  // The whole text, what is left of the last line included; the decoder is
  // empty again.
  QString finish();

 private:
  void decode(QByteArrayView bytes);

  QString m_text;
  QByteArray m_tail;  // the start of a line whose end has not come yet
  bool m_started = false;
};

}  // namespace davad
