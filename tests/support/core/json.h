#pragma once

#include <QAnyStringView>
#include <QJsonObject>
#include <QJsonValue>

namespace davad::test {

// The array or object a test writes as JSON text; bad text fails the running
// test (and gives an empty object), so a typo in a case never passes as "{}".
QJsonValue jsonValue(QAnyStringView text);

// The object a test writes as JSON text; other text fails the running test.
QJsonObject jsonObject(QAnyStringView text);

}  // namespace davad::test
