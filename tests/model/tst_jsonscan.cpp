#include <QTest>

#include "model/jsonscan.h"
#include "testmain.h"

using namespace davad;

// The count of an array ahead reserves room for the store's profiles: it must
// see through strings, escapes and nesting, and give nothing for what is no
// array or is cut short.
class JsonScanTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void arrayLengthAhead_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("empty") << QByteArray("[]") << qsizetype(0);
    QTest::newRow("empty, spaced") << QByteArray(" \n[ \t] ") << qsizetype(0);
    QTest::newRow("one") << QByteArray("[1]") << qsizetype(1);
    QTest::newRow("objects") << QByteArray(" [ {}, {\"a\":1,\"b\":2} ,{} ]") << qsizetype(3);
    QTest::newRow("nested commas") << QByteArray("[{\"a\":[1,2,{\"b\":[3,4]}]},[5,6]]") << qsizetype(2);
    QTest::newRow("commas and brackets in strings")
        << QByteArray("[\"a,b]\", \"}{,\", \"[\"]") << qsizetype(3);
    QTest::newRow("escaped quotes") << QByteArray("[\"a\\\",b\", \"c\\\\\", \"d\\\\\\\",e\"]")
                                    << qsizetype(3);
    QTest::newRow("followed by more") << QByteArray("[1,2],\"x\":[3,4,5]") << qsizetype(2);
    QTest::newRow("cut short") << QByteArray("[1,2,") << qsizetype(0);
    QTest::newRow("cut in a string") << QByteArray("[1,\"a\\") << qsizetype(0);
    QTest::newRow("no array") << QByteArray("{\"a\":[1,2]}") << qsizetype(0);
    QTest::newRow("nothing") << QByteArray() << qsizetype(0);
  }
  void arrayLengthAhead() {
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, length);
    const JsonScanner scanner(text);
    QCOMPARE(scanner.arrayLengthAhead(), length);
    QVERIFY(!scanner.failed());
  }
};

DAVAD_TEST_MAIN(JsonScanTest)
#include "tst_jsonscan.moc"
