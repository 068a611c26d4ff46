#include "model/dart_text.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {
QString u16(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units)
    s.append(QChar(u));
  return s;
}
}  // namespace

class DartText : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void trim_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("trimmedLeft");
    QTest::addRow("bom and nbsp") << u16({0xFEFF, 'a', 0xA0}) << u"a"_s << u16({'a', 0xA0});
    QTest::addRow("next line and ideographic") << u16({0x85, 'a', 0x3000}) << u"a"_s << u16({'a', 0x3000});
    QTest::addRow("zero width space is not white")
        << u16({0x200B, 'a'}) << u16({0x200B, 'a'}) << u16({0x200B, 'a'});
    QTest::addRow("blanks only") << u" \t\r\n "_s << QString() << QString();
    QTest::addRow("both sides") << u" a "_s << u"a"_s << u"a "_s;
    QTest::addRow("empty") << QString() << QString() << QString();
  }
  void trim() {
    QFETCH(QString, input);
    QFETCH(QString, trimmed);
    QFETCH(QString, trimmedLeft);
    QCOMPARE(dart::trim(input), trimmed);
    QCOMPARE(dart::trimLeft(input), trimmedLeft);
  }

  void classes() {
    QVERIFY(dart::isWhitespace(0x85));
    QVERIFY(!dart::isRegexSpace(0x85));
    QVERIFY(dart::isRegexSpace(0xFEFF) && dart::isWhitespace(0xFEFF));
    for (char16_t u : {char16_t(0x180E), char16_t(0x200B), char16_t(0x2060), char16_t('x')})
      QVERIFY(!dart::isWhitespace(u) && !dart::isRegexSpace(u) && !dart::isLineTerminator(u));
    for (char16_t u : {char16_t(0x0A), char16_t(0x0D), char16_t(0x2028), char16_t(0x2029)})
      QVERIFY(dart::isLineTerminator(u));
    QVERIFY(!dart::isLineTerminator(0x0B));
    QVERIFY(!dart::isLineTerminator(0x85));
  }

  void caseMapping_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addRow("ascii") << u"VLess"_s << u"vless"_s << u"VLESS"_s;
    QTest::addRow("ascii already lower") << u"ws-2.x@[]"_s << u"ws-2.x@[]"_s << u"WS-2.X@[]"_s;
    QTest::addRow("ascii before the kelvin sign")
        << u16({'K', 'e', 'y', 0x212A}) << u"keyk"_s << u16({'K', 'E', 'Y', 0x212A});
    QTest::addRow("dotted capital I") << u16({0x130}) << u"i"_s << u16({0x130});
    QTest::addRow("sigma has no final form") << u"ΣΑΣ"_s << u"σασ"_s << u"ΣΑΣ"_s;
    QTest::addRow("sharp s stays") << u"ß"_s << u"ß"_s << u"ß"_s;
    QTest::addRow("ligature stays") << u"ﬁ"_s << u"ﬁ"_s << u"ﬁ"_s;
    QTest::addRow("deseret pair") << u16({0xD801, 0xDC00}) << u16({0xD801, 0xDC28}) << u16({0xD801, 0xDC00});
    QTest::addRow("lone surrogate") << u16({0xD800, 'A'}) << u16({0xD800, 'a'}) << u16({0xD800, 'A'});
  }
  void caseMapping() {
    QFETCH(QString, input);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(dart::toLower(input), lower);
    QCOMPARE(dart::toUpper(input), upper);
  }

  void splitLines_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("mixed breaks") << u"a\r\nb\rc\nd"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::addRow("empty line kept") << u"a\n\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::addRow("final break") << u"a\n"_s << QStringList{u"a"_s};
    QTest::addRow("lone LF") << u"\n"_s << QStringList{QString()};
    QTest::addRow("lone CRLF") << u"\r\n"_s << QStringList{QString()};
    QTest::addRow("CR CR") << u"\r\r"_s << QStringList{QString(), QString()};
    QTest::addRow("CR CR LF") << u"a\r\r\nb\r"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::addRow("CRs in several lines")
        << u"a\rb\nc\rd\r\ne\r"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::addRow("no break") << u"a\rb c"_s << QStringList{u"a"_s, u"b c"_s};
    QTest::addRow("line separator does not break")
        << u16({'a', 0x2028, 'b'}) << QStringList{u16({'a', 0x2028, 'b'})};
    QTest::addRow("empty") << QString() << QStringList();
  }
  void splitLines() {
    QFETCH(QString, input);
    QFETCH(QStringList, lines);
    QCOMPARE(dart::splitLines(input), lines);
  }
};

DAVAD_TEST_MAIN(DartText)
#include "tst_darttext.moc"
