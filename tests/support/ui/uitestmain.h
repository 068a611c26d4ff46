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

// The main of a looks test: as DAVAD_UI_TEST_MAIN, on a screen of device
// pixel ratio 2, so that widgets render their pictures as they would on one.
#define DAVAD_UI_LOOKS_MAIN(TestObject)   \
  int main(int argc, char** argv) {       \
    qputenv("QT_SCALE_FACTOR", "2");      \
    QApplication app(argc, argv);         \
    davad::test::prepareEnvironment();    \
    TestObject tc;                        \
    return QTest::qExec(&tc, argc, argv); \
  }
