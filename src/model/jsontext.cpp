#include "model/jsontext.h"

#include "model/jsonwrite.h"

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

QJsonArray stringArray(const QStringList& texts) {
  qsizetype size = 2;
  for (const QString& text : texts)
    size += text.size() + 3;
  QByteArray json;
  json.reserve(size);
  json += '[';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0)
      json += ',';
    jsonwrite::appendString(json, texts.at(i));
  }
  json += ']';
  return QJsonDocument::fromJson(json).array();
}

}  // namespace davad
