#include "json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace davad::test {

namespace {

QJsonDocument parse(QAnyStringView text) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toString().toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    QTest::qFail(qPrintable(QStringLiteral("bad test JSON: ") + error.errorString()), __FILE__, __LINE__);
  return doc;
}

}  // namespace

QJsonValue jsonValue(QAnyStringView text) {
  const QJsonDocument doc = parse(text);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QJsonObject jsonObject(QAnyStringView text) {
  const QJsonDocument doc = parse(text);
  if (!doc.isNull() && !doc.isObject())
    QTest::qFail("test JSON is no object", __FILE__, __LINE__);
  return doc.object();
}

}  // namespace davad::test
