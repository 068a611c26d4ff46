#include "model/dart_json.h"
#include "model/dart_number.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {
QString nested(int depth) {
  return QString(depth, u'[') + QString(depth, u']');
}
}  // namespace

class DartJson : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void utf8Decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::addRow("bom skipped") << QByteArray(
                                        "\xEF\xBB\xBF"
                                        "a")
                                 << true << u"a"_s;
    QTest::addRow("two bytes") << QByteArray("\xC3\xA9") << true << u"é"_s;
    QTest::addRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true << QString::fromUcs4(U"\U0001F600");
    QTest::addRow("empty") << QByteArray() << true << QString();
    QTest::addRow("bom alone") << QByteArray("\xEF\xBB\xBF") << true << QString();
    QTest::addRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << true << QString::fromUcs4(U"\U0010FFFF");
    QTest::addRow("nul kept") << QByteArray("a\0b", 3) << true << QString(u"a\0b"_s);
    QTest::addRow("overlong") << QByteArray("\xC0\x80") << false << QString();
    QTest::addRow("overlong three") << QByteArray("\xE0\x80\x80") << false << QString();
    QTest::addRow("surrogate") << QByteArray("\xED\xA0\x80") << false << QString();
    QTest::addRow("above max") << QByteArray("\xF4\x90\x80\x80") << false << QString();
    QTest::addRow("cut off") << QByteArray("\xE2\x82") << false << QString();
    QTest::addRow("lone continuation") << QByteArray("\x80") << false << QString();
    QTest::addRow("FF") << QByteArray("\xFF") << false << QString();
    QTest::addRow("bad continuation") << QByteArray("\xC3\x28") << false << QString();
  }
  void utf8Decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const auto result = dart::utf8Decode(bytes);
    QCOMPARE(result.has_value(), valid);
    if (valid)
      QCOMPARE(*result, text);
  }

  void jsonAccepts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::addRow("integer") << u"42"_s << u"42"_s;
    QTest::addRow("fraction and exponent") << u"-0.5e-3"_s << u"-0.0005"_s;
    QTest::addRow("string") << u"\"a\\u00e9\\n\""_s << u"aé\n"_s;
    QTest::addRow("empty containers") << u" [ {} , [] ] "_s << u"[{}, []]"_s;
    QTest::addRow("mixed") << uR"([1, 2.5, "x", true, null, {"b": 1, "a": []}])"_s
                           << u"[1, 2.5, x, true, null, {a: [], b: 1}]"_s;
    QTest::addRow("last duplicate wins") << uR"({"a": 1, "a": 2})"_s << u"{a: 2}"_s;
    QTest::addRow("bom inside string") << u"\"a\uFEFFb\""_s << u"a\uFEFFb"_s;
    QTest::addRow("minus zero") << u"-0"_s << u"0"_s;
    QTest::addRow("beyond 64 bits") << u"12345678901234567890"_s << u"12345678901234567000.0"_s;
    QTest::addRow("1000 deep") << nested(1000) << nested(1000);
    // The toolkit holds integral doubles as integers, so these print without ".0".
    QTest::addRow("1.0 held as integer") << u"1.0"_s << u"1"_s;
    QTest::addRow("1e2 held as integer") << u"1e2"_s << u"100"_s;
  }
  void jsonAccepts() {
    QFETCH(QString, text);
    QFETCH(QString, printed);
    const auto value = dart::jsonDecode(text);
    QVERIFY(value);
    QCOMPARE(dart::toString(*value), printed);
  }

  void jsonRejects_data() {
    QTest::addColumn<QString>("text");
    for (const char* bad :
         {"",         "  ",        "[1,]",     "01",       "1.",       ".5",         "-",
          "+1",       "NaN",       "Infinity", "[1] x",    "{a:1}",    "{\"a\":1,}", "'x'",
          "\"a\\x\"", "\"\\u12\"", "tru",      "\"a\tb\"", "\"a\nb\"", "{\"a\" 1}",  "{1:2}",
          "[1 2]",    "\"abc",     "1e",       "1e+",      "-a",       "[",          "{"})
      QTest::addRow("'%s'", bad) << QString::fromUtf8(bad);
    QTest::addRow("bom before value") << u"\uFEFF1"_s;
    // Valid grammar, but the toolkit refuses a number beyond the double range.
    QTest::addRow("number beyond double range") << u"[1e400]"_s;
    QTest::addRow("1001 deep") << nested(1001);
  }
  void jsonRejects() {
    QFETCH(QString, text);
    QVERIFY(!dart::jsonDecode(text));
  }

  void deepInputIsRefusedWithoutRecursingFurther() {
    const QString deep(200000, u'[');
    QVERIFY(!dart::jsonDecode(deep));
    const QString deepObjects = QString(u"{\"a\":"_s).repeated(200000);
    QVERIFY(!dart::jsonDecode(deepObjects));
  }

  void decodedNumbers() {
    QVERIFY(dart::isIntegerNumber(*dart::jsonDecode(u"5"_s)));
    QVERIFY(!dart::isIntegerNumber(*dart::jsonDecode(u"5.5"_s)));
    QCOMPARE(dart::numToInt(*dart::jsonDecode(u"9223372036854775807"_s)), std::numeric_limits<qint64>::max());
  }

  void printing() {
    QCOMPARE(dart::toString(QJsonValue(5.25)), u"5.25"_s);
    QCOMPARE(dart::toString(QJsonValue()), u"null"_s);
    QCOMPARE(dart::toString(QJsonObject{{u"k"_s, QJsonArray{u"v"_s, false}}}), u"{k: [v, false]}"_s);
  }

  void nullViews() {
    const QJsonObject object{{u"zero"_s, 0}, {u"no"_s, false}, {u"empty"_s, u""_s}, {u"nil"_s, QJsonValue()}};
    QVERIFY(dart::isNull(object.value(u"nil"_s)));
    QVERIFY(dart::isNull(object.value(u"absent"_s)));
    for (const char* key : {"zero", "no", "empty"})
      QVERIFY(!dart::isNull(object.value(QString::fromLatin1(key))));
    QVERIFY(dart::orNull(object.value(u"absent"_s)).isNull());
    QCOMPARE(dart::orNull(object.value(u"zero"_s)), QJsonValue(0));
  }
};

DAVAD_TEST_MAIN(DartJson)
#include "tst_dartjson.moc"
