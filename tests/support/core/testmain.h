#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtTest>

namespace davad::test {

// Empties the data directory and the stand-in root the test registration
// assigned to this test, and removes a service socket left by an earlier run.
// Run by hand without them, the test gets a temporary folder of its own for
// each (the first call assigns them).
void prepareEnvironment();

// The path in `variable`; ends the test when it is empty, so that nothing
// lands in the current folder.
QString assignedPath(const char* variable);

// `name` inside the data directory the test registration assigned to this test.
QString dataPath(const QString& name);

// Bytes of a file below tests/ (for example "model/fixtures/profile.json");
// fails the running test when it cannot be read.
QByteArray readFixture(const QString& relativePath);

}  // namespace davad::test

#define DAVAD_TEST_MAIN(TestObject)       \
  int main(int argc, char** argv) {       \
    QCoreApplication app(argc, argv);     \
    davad::test::prepareEnvironment();    \
    TestObject tc;                        \
    return QTest::qExec(&tc, argc, argv); \
  }
