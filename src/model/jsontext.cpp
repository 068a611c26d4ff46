#include "model/jsontext.h"

namespace davad {

namespace {

QByteArray escapeMarks(QByteArray text) {
  // Outside strings Qt writes ASCII only, and this UTF-8 sequence is U+FEFF
  // and nothing else, so every match lies inside a string and may be escaped.
  return text.replace("\xEF\xBB\xBF", "\\ufeff");
}

}  // namespace

QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format) {
  return escapeMarks(QJsonDocument(object).toJson(format));
}

QByteArray jsonText(const QJsonArray& array, QJsonDocument::JsonFormat format) {
  return escapeMarks(QJsonDocument(array).toJson(format));
}

}  // namespace davad
