#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "model/jsonscan.h"
#include "model/jsontext.h"
#include "testmain.h"

using namespace davad;

namespace {

enum class Scan { Reads, GivesUp };

// A number of the same value and kind (integer or double) as Qt's, written
// back the same way.
void sameAsQt(const QJsonValue& value, const QJsonValue& qt) {
  QCOMPARE(value, qt);
  QCOMPARE(value.toVariant().metaType(), qt.toVariant().metaType());
  QCOMPARE(jsonText(QJsonArray{value}), jsonText(QJsonArray{qt}));
}

}  // namespace

// The count of an array ahead reserves room for the store's profiles: it must
// see through strings, escapes and nesting, and give nothing for what is no
// array or is cut short.
class JsonScanTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A text that recurs among others read once each comes back as the same
  // buffer; the others read as they are.
  void poolSharesRecurringTexts() {
    QByteArray text = "chrome";
    for (int i = 0; i < 50; ++i)
      text += "host-" + QByteArray::number(i) + ".example.com";
    text += "chrome";
    TextPool pool;
    const QString first = pool.take(std::string_view(text.constData(), 6));
    for (int i = 0; i < 50; ++i) {
      const QByteArray host = "host-" + QByteArray::number(i) + ".example.com";
      const qsizetype at = text.indexOf(host);
      QCOMPARE(pool.take(std::string_view(text.constData() + at, std::size_t(host.size()))),
               QString::fromLatin1(host));
    }
    const QString again = pool.take(std::string_view(text.constData() + text.size() - 6, 6));
    QCOMPARE(again, u"chrome");
    QCOMPARE(again.constData(), first.constData());
  }

  // Values read whole (options, transport extras, settings) as Qt's reader
  // reads them; what the scanner gives up on, Qt's reader reads instead, and
  // what Qt refuses the scanner refuses too, reading or skipping.
  void valuesReadAsQt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Scan>("scan");
    const auto reads = [](const char* name, const QByteArray& text) {
      QTest::newRow(name) << text << Scan::Reads;
    };
    const auto givesUp = [](const char* name, const QByteArray& text) {
      QTest::newRow(name) << text << Scan::GivesUp;
    };
    reads("empty object", "{}");
    reads("object", R"({"b":1,"a":[true,false,null],"c":{"d":"e"}})");
    reads("keys out of order", R"({"z":1,"é":2,"A":3,"":4})");
    reads("keys in Cyrillic and escaped", R"({"ключ":1,"k\u00e9y\n":2})");
    reads("empty array", "[]");
    reads("array", R"([1,"x",[[]],{},-2.5])");
    reads("empty string", R"("")");
    // Not a raw string: moc misreads this one.
    reads("escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u001f\\u00e9\\u0416\\u2028\"");
    reads("escaped mark", R"("\ufeffa\uFEFF")");
    reads("flags and Cyrillic", "\"🇩🇪 Франкфурт\"");
    givesUp("escaped surrogate pair", R"("\ud83c\udde9")");
    givesUp("escaped lone surrogate", R"("x\udc00")");
    givesUp("escaped noncharacter", R"("\uffff")");
    givesUp("raw mark", "\"a\xEF\xBB\xBF\"");
    givesUp("raw noncharacter", "\"\xEF\xBF\xBE\"");
    reads("zero", "0");
    reads("negative zero", "-0");
    reads("negative zero fraction", "-0.0");
    reads("one point zero", "1.0");
    reads("exponent", "1e2");
    reads("exponent with sign", "1E+2");
    reads("negative exponent", "-25e-1");
    reads("fraction", "0.1");
    reads("beyond doubles' integers", "9007199254740993");
    reads("largest integer", "9223372036854775807");
    reads("past the largest integer", "9223372036854775808");
    reads("smallest integer", "-9223372036854775808");
    reads("past the smallest integer", "-9223372036854775809");
    reads("further past the smallest integer", "-9223372036854775810");
    reads("past the integers", "-1e19");
    reads("smallest integer with exponent", "-9.223372036854775808e18");
    reads("largest integer with exponent", "9.223372036854775807e18");
    reads("thirty digits", "123456789012345678901234567890");
    reads("huge", "1.7976931348623157e308");
    reads("three hundred digits", QByteArray(300, '7'));
    reads("zero with a huge exponent", "0e99999999999999999999");
    reads("tiny", "5e-324");
    reads("true", "true");
    reads("false", "false");
    reads("null", "null");
    reads("white space", " \t\r\n[ \t1 \r\n, \n{ \"a\" :\t2 } ] \n");
    reads("deep nesting", QByteArray(150, '[') + QByteArray(150, ']'));
    givesUp("deeper nesting", QByteArray(300, '[') + QByteArray(300, ']'));
    givesUp("repeated key", R"({"a":1,"a":2})");
    givesUp("repeated nested key", R"([{"b":{"a":1,"a":2}}])");
    for (const char* broken : {"[1,]",
                               "{\"a\" 1}",
                               "{\"a\":1,}",
                               "{1:2}",
                               "[1 2]",
                               "01",
                               "1.",
                               ".5",
                               "+1",
                               "-",
                               "1e",
                               "1e400",
                               "-1e400",
                               "1e-400",
                               "1e25477599511627776",
                               "-1e-25477599511627776",
                               "1.5e+9223372036854775808",
                               "NaN",
                               "tru",
                               "nul",
                               "\"a",
                               "\"\\x\"",
                               "\"a\x01\"",
                               "\"\xC0\xAF\"",
                               "\"\xED\xA0\x80\"",
                               "{",
                               "]"})
      givesUp(broken, broken);
    givesUp("four hundred digits", QByteArray(400, '7'));
    givesUp("four hundred digits in an object", R"({"a":)" + QByteArray(400, '7') + "}");
    givesUp("nothing", "");
  }
  void valuesReadAsQt() {
    QFETCH(QByteArray, text);
    QFETCH(Scan, scan);
    JsonScanner scanner(text);
    QJsonValue value;
    const bool read = scanner.readValue(value) && scanner.atEnd();
    QCOMPARE(read, scan == Scan::Reads);
    QJsonParseError error;
    const QJsonDocument qt = QJsonDocument::fromJson('[' + text + ']', &error);
    if (read) {
      QCOMPARE(error.error, QJsonParseError::NoError);
      sameAsQt(value, qt.array().at(0));
    }
    // Skipping a value the record ignores takes no more than Qt's reader takes.
    JsonScanner skipper(text);
    if (skipper.skipValue() && skipper.atEnd())
      QCOMPARE(error.error, QJsonParseError::NoError);
  }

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
