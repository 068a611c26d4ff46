#pragma once

// Helpers for the record tests: fixture files are JSON objects of named
// cases, and expected written forms are given as changes to a base form.

#include "model/models.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace davad::test {

inline QJsonObject fixtureObject(const QString& name) {
  return QJsonDocument::fromJson(readFixture(QStringLiteral("model/fixtures/") + name)).object();
}

inline QJsonObject overlaid(QJsonObject base, const QJsonObject& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it)
    base.insert(it.key(), it.value());
  return base;
}

// Rows "in" → "out" (objects) named by the keys of a fixture object.
inline void addInOutRows(const QString& fixture) {
  QTest::addColumn<QJsonObject>("in");
  QTest::addColumn<QJsonObject>("out");
  const QJsonObject cases = fixtureObject(fixture);
  for (auto it = cases.begin(); it != cases.end(); ++it) {
    const QJsonObject c = it.value().toObject();
    QTest::addRow("%s", qPrintable(it.key()))
        << c.value(QStringLiteral("in")).toObject() << c.value(QStringLiteral("out")).toObject();
  }
}

}  // namespace davad::test

// Failed comparisons of records print their written forms.
namespace davad {

template <typename Record>
char* recordText(const Record& record) {
  return qstrdup(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact).constData());
}

inline char* toString(const Profile& profile) {
  return recordText(profile);
}
inline char* toString(const Subscription& subscription) {
  return recordText(subscription);
}
inline char* toString(const AppSettings& settings) {
  return recordText(settings);
}

}  // namespace davad
