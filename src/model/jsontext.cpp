#include "model/jsontext.h"

namespace davad {

QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format) {
  QByteArray text = QJsonDocument(object).toJson(format);
  // Outside strings Qt writes ASCII only, and this UTF-8 sequence is U+FEFF
  // and nothing else, so every match lies inside a string and may be escaped.
  return text.replace("\xEF\xBB\xBF", "\\ufeff");
}

}  // namespace davad
