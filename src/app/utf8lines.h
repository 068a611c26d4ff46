#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace davad {

// UTF-8 that comes in pieces, decoded exactly as QString::fromUtf8 of all of
// it: each line is decoded once its line feed has come, where no UTF-8
// sequence can be cut.
class Utf8Lines {
 public:
  void reserve(qsizetype units) { m_text.reserve(units); }
  void append(QByteArrayView bytes);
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
