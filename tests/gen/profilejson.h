#pragma once

// Profiles written as JSON in the tests, in their stored form.

#include "model/models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace davad::test {

inline QJsonObject jsonObject(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (!document.isObject())
    qFatal("bad JSON in a test: %s: %s", qPrintable(error.errorString()), json.constData());
  return document.object();
}

inline QJsonArray jsonArray(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (!document.isArray())
    qFatal("bad JSON in a test: %s", qPrintable(error.errorString()));
  return document.array();
}

inline Profile profileFrom(const QByteArray& json) {
  return Profile::fromJson(jsonObject(json));
}

}  // namespace davad::test
