#include "model/util_base64.h"
#include "model/util_text.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

class Decoding : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tryB64_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<OptText>("decoded");
    QTest::addRow("plain") << u"YWJj"_s << OptText(u"abc"_s);
    QTest::addRow("no padding") << u"YWJjZA"_s << OptText(u"abcd"_s);
    QTest::addRow("one pad") << u"YWJjZA="_s << OptText(u"abcd"_s);
    QTest::addRow("two pads") << u"YWJjZA=="_s << OptText(u"abcd"_s);
    QTest::addRow("blanks and line feed") << u"YW Jj\n"_s << OptText(u"abc"_s);
    QTest::addRow("blanks between pads") << u"YWJjZA=\u00a0= \n"_s << OptText(u"abcd"_s);
    QTest::addRow("mixed alphabets") << u"Pz8_Pz8/"_s << OptText(u"??????"_s);
    QTest::addRow("url-safe") << u"Pz8_"_s << OptText(u"???"_s);
    QTest::addRow("standard") << u"Pz8/"_s << OptText(u"???"_s);
    QTest::addRow("utf-8 text") << u"0L/RgNC40LLQtdGC"_s << OptText(u"привет"_s);
    QTest::addRow("byte-order mark dropped") << u"77u/eA=="_s << OptText(u"x"_s);
    QTest::addRow("lone pad is empty data") << u"="_s << OptText(QString());
    QTest::addRow("two pads alone") << u"=="_s << OptText(QString());
    QTest::addRow("empty") << QString() << OptText();
    QTest::addRow("blanks only") << u" \r\n"_s << OptText();
    QTest::addRow("length 5") << u"YWJjZ"_s << OptText();
    QTest::addRow("inner pad") << u"YW=Jj"_s << OptText();
    QTest::addRow("three pads") << u"YQ==="_s << OptText();
    QTest::addRow("three pads apart") << u"YQ= = ="_s << OptText();
    QTest::addRow("next line as blank") << u"YWJj\u0085"_s << OptText();
    QTest::addRow("trailing bits of one byte") << u"YWJjZB=="_s << OptText();
    QTest::addRow("trailing bits of two bytes") << u"YWJjZGV"_s << OptText();
    QTest::addRow("not utf-8") << u"/w=="_s << OptText();
    QTest::addRow("foreign letter") << u"YWJé"_s << OptText();
  }
  void tryB64() {
    QFETCH(QString, input);
    QFETCH(OptText, decoded);
    QCOMPARE(davad::tryB64(input), decoded);
  }

  void safeDecode_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("decoded");
    QTest::addRow("space") << u"a%20b"_s << u"a b"_s;
    QTest::addRow("lower-case hex utf-8") << u"%c3%a9"_s << u"é"_s;
    QTest::addRow("check mark") << u"%E2%9C%93"_s << u"✓"_s;
    QTest::addRow("plus stays") << u"a+b"_s << u"a+b"_s;
    QTest::addRow("non-ascii passes") << u"é%20"_s << u"é "_s;
    QTest::addRow("keeps byte-order mark") << u"%EF%BB%BFx"_s << (QChar(0xFEFF) + u"x"_s);
    QTest::addRow("trailing percent") << u"100%"_s << u"100%"_s;
    QTest::addRow("one digit") << u"%4"_s << u"%4"_s;
    QTest::addRow("not hex") << u"%zz"_s << u"%zz"_s;
    QTest::addRow("incomplete utf-8") << u"%C3"_s << u"%C3"_s;
    QTest::addRow("bad escape after good one") << u"%20%"_s << u"%20%"_s;
    QTest::addRow("lone surrogate encoded as U+FFFD")
        << (u"%41"_s + QChar(0xD800)) << (u"A"_s + QChar(0xFFFD));
    QTest::addRow("lone low surrogate at the end") << (u"%41"_s + QChar(0xDC00)) << (u"A"_s + QChar(0xFFFD));
    QTest::addRow("raw pair and three-byte unit") << u"😀✓%21"_s << u"😀✓!"_s;
    QTest::addRow("escape ends a raw lead") << u"é%C3%A9"_s << u"éé"_s;
  }
  void safeDecode() {
    QFETCH(QString, input);
    QFETCH(QString, decoded);
    QCOMPARE(davad::safeDecode(input), decoded);
    QCOMPARE(davad::safeDecode(QStringView(input)), decoded);
  }

  void sanitizeName() {
    const QString dirty = QChar(0x202E) + u"abc"_s + QChar(0x7) + u" "_s;
    QCOMPARE(davad::sanitizeName(dirty), u"abc"_s);
    QCOMPARE(davad::sanitizeName(u"a\nb"_s, true), u"a\nb"_s);
    QCOMPARE(davad::sanitizeName(u"a\r\nb"_s, true), u"a\nb"_s);
    QCOMPARE(davad::sanitizeName(u"a\r\nb"_s, false), u"ab"_s);
    const QString bidi = QChar(0x200E) + u"x"_s + QChar(0x2066) + QChar(0x9F) + QChar(0x7F) + u"y"_s;
    QCOMPARE(davad::sanitizeName(bidi), u"xy"_s);
    const QString invisible = u"a"_s + QChar(0x200B) + QChar(0xFEFF) + u"b"_s;
    QCOMPARE(davad::sanitizeName(invisible), invisible);
  }

  // Marks that would split a tray entry into lines or turn its text around.
  void sanitizeNameMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepNewlines");
    QTest::addColumn<QString>("clean");
    QTest::addRow("arabic letter mark") << (u"a"_s + QChar(0x061C) + u"b"_s) << false << u"ab"_s;
    QTest::addRow("line separator") << (u"a"_s + QChar(0x2028) + u"b"_s) << false << u"ab"_s;
    QTest::addRow("paragraph separator") << (u"a"_s + QChar(0x2029) + u"b"_s) << false << u"ab"_s;
    QTest::addRow("separators kept with newlines")
        << (u"a"_s + QChar(0x2028) + u"b"_s + QChar(0x2029) + u"c"_s) << true
        << (u"a"_s + QChar(0x2028) + u"b"_s + QChar(0x2029) + u"c"_s);
    QTest::addRow("mark removed with newlines") << (u"a"_s + QChar(0x061C) + u"b"_s) << true << u"ab"_s;
  }
  void sanitizeNameMarks() {
    QFETCH(QString, text);
    QFETCH(bool, keepNewlines);
    QFETCH(QString, clean);
    QCOMPARE(davad::sanitizeName(text, keepNewlines), clean);
  }

  void jsonNestingDepth_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("depth");
    QTest::addRow("empty object") << u"{}"_s << 1;
    QTest::addRow("siblings") << u"[[1],[2]]"_s << 2;
    QTest::addRow("brackets in a string") << u"[\"[[[\"]"_s << 1;
    QTest::addRow("escaped quote stays in string") << u"[\"\\\"[[\", {}]"_s << 2;
    QTest::addRow("never below zero") << u"]]]["_s << 1;
    QTest::addRow("empty") << QString() << 0;
  }
  void jsonNestingDepth() {
    QFETCH(QString, json);
    QFETCH(int, depth);
    QCOMPARE(davad::jsonNestingDepth(json), depth);
  }

  void truthy() {
    for (const QString& yes : {u"1"_s, u"true"_s, u"True"_s, u"yes"_s})
      QVERIFY2(davad::truthy(yes), qPrintable(yes));
    for (const QString& no : {u"TRUE"_s, u"Yes"_s, u"on"_s, u" true"_s, u"0"_s, QString()})
      QVERIFY2(!davad::truthy(no), qPrintable(no));
    QVERIFY(detail::truthyJson(QJsonValue(true)));
    QVERIFY(detail::truthyJson(QJsonValue(1.0)));
    QVERIFY(detail::truthyJson(QJsonValue(u"yes"_s)));
    QVERIFY(!detail::truthyJson(QJsonValue(2)));
    QVERIFY(!detail::truthyJson(QJsonValue(u"2"_s)));
    QVERIFY(!detail::truthyJson(QJsonValue(QJsonValue::Null)));
    QVERIFY(!detail::truthyJson(QJsonValue(QJsonValue::Undefined)));
  }
};

DAVAD_TEST_MAIN(Decoding)
#include "tst_decoding.moc"
