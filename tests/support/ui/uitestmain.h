#pragma once

#include <QApplication>
#include <QtTest>

#include "testmain.h"

// The main of a widget test: a QApplication (offscreen under the test runner)
// and the test's own empty data directory.
#define DAVAD_UI_TEST_MAIN(TestObject)    \
  int main(int argc, char** argv) {       \
    QApplication app(argc, argv);         \
    davad::test::prepareEnvironment();    \
    TestObject tc;                        \
    return QTest::qExec(&tc, argc, argv); \
  }
