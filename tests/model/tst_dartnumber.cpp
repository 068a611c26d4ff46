#include "model/dart_number.h"
#include "testmain.h"

#include <cmath>
#include <limits>

using namespace davad;
using namespace Qt::StringLiterals;

using OptInt = std::optional<qint64>;
Q_DECLARE_METATYPE(OptInt)

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

class DartNumber : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void intTryParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptInt>("expected");
    const OptInt none;
    QTest::addRow("trimmed") << u" 42 "_s << OptInt(42);
    QTest::addRow("plus") << u"+7"_s << OptInt(7);
    QTest::addRow("minus zero") << u"-0"_s << OptInt(0);
    QTest::addRow("leading zeros") << u"007"_s << OptInt(7);
    QTest::addRow("hex lower") << u"0x1F"_s << OptInt(31);
    QTest::addRow("hex upper X") << u"0X1f"_s << OptInt(31);
    QTest::addRow("negative hex") << u"-0x10"_s << OptInt(-16);
    QTest::addRow("hex all ones") << u"0xFFFFFFFFFFFFFFFF"_s << OptInt(-1);
    QTest::addRow("hex minimum") << u"0x8000000000000000"_s << OptInt(kMin);
    QTest::addRow("negated hex minimum wraps") << u"-0x8000000000000000"_s << OptInt(kMin);
    QTest::addRow("hex leading zeros") << u"0x00000000000000001"_s << OptInt(1);
    QTest::addRow("hex 65 bits") << u"0x10000000000000000"_s << none;
    QTest::addRow("max") << u"9223372036854775807"_s << OptInt(kMax);
    QTest::addRow("max plus one") << u"9223372036854775808"_s << none;
    QTest::addRow("min") << u"-9223372036854775808"_s << OptInt(kMin);
    QTest::addRow("min minus one") << u"-9223372036854775809"_s << none;
    QTest::addRow("huge") << u"99999999999999999999999"_s << none;
    for (const char* bad : {"1e3", "1.0", "0x", "+", "1 2", "12a", "", " ", "-", "1_000", "0xg", "١"})
      QTest::addRow("rejects '%s'", bad) << QString::fromUtf8(bad) << none;
  }
  void intTryParse() {
    QFETCH(QString, text);
    QFETCH(OptInt, expected);
    QCOMPARE(dart::intTryParse(text), expected);
  }

  void doubleTryParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::addRow("plain") << u"1.5"_s << true << 1.5;
    QTest::addRow("exponent trimmed") << u" -2e3 "_s << true << -2000.0;
    QTest::addRow("trailing point") << u"5."_s << true << 5.0;
    QTest::addRow("leading point") << u".5"_s << true << 0.5;
    QTest::addRow("minus infinity") << u"-Infinity"_s << true << -kInf;
    QTest::addRow("overflow") << u"1e400"_s << true << kInf;
    QTest::addRow("huge exponent") << u"1e999999999999999999999"_s << true << kInf;
    QTest::addRow("underflow") << u"1e-400"_s << true << 0.0;
    QTest::addRow("tiny fraction overflow") << u"0.0001e400"_s << true << kInf;
    QTest::addRow("rounds to even") << u"9007199254740993"_s << true << 9007199254740992.0;
    // Near both ends of the double range the conversion reports "out of range"
    // for values that still round to a finite double or to zero.
    QTest::addRow("smallest subnormal") << u"5e-324"_s << true << std::numeric_limits<double>::denorm_min();
    QTest::addRow("largest subnormal") << u"2.2250738585072011e-308"_s << true << 2.2250738585072009e-308;
    QTest::addRow("below half the smallest") << u"2e-324"_s << true << 0.0;
    QTest::addRow("largest finite") << u"1.7976931348623158e308"_s << true
                                    << std::numeric_limits<double>::max();
    QTest::addRow("rounds up to infinity") << u"1.7976931348623159e308"_s << true << kInf;
    QTest::addRow("zero with huge exponent") << u"0.0e99999999999999999999"_s << true << 0.0;
    for (const char* bad : {"infinity", "1e", "1e+", ".", "e5", "1_000", "0x10", "1,5", "", "--1", "nan"})
      QTest::addRow("rejects '%s'", bad) << QString::fromUtf8(bad) << false << 0.0;
  }
  void doubleTryParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const auto result = dart::doubleTryParse(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
      QCOMPARE(*result, expected);
  }

  void specialDoubles() {
    QVERIFY(std::isnan(*dart::doubleTryParse(u"-NaN"_s)));
    const double negativeZero = *dart::doubleTryParse(u"-0"_s);
    QVERIFY(negativeZero == 0 && std::signbit(negativeZero));
  }

  void numTryParse() {
    const auto ten = dart::numTryParse(u"10"_s);
    QVERIFY(ten && ten->isInt && ten->intValue == 10 && ten->value == 10.0);
    for (const QString& text : {u"10.0"_s, u"1e1"_s}) {
      const auto n = dart::numTryParse(text);
      QVERIFY(n && !n->isInt && n->intValue == 0 && n->value == 10.0);
    }
    const auto big = dart::numTryParse(u"9223372036854775808"_s);
    QVERIFY(big && !big->isInt && big->value == 9223372036854775808.0);
    const auto hex = dart::numTryParse(u"0x10"_s);
    QVERIFY(hex && hex->isInt && hex->intValue == 16);
    QVERIFY(!dart::numTryParse(u"abc"_s));
  }

  void conversions() {
    QCOMPARE(dart::doubleToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    QCOMPARE(dart::doubleToInt(1e19), kMax);
    QCOMPARE(dart::doubleToInt(-1e19), kMin);
    QCOMPARE(dart::doubleToInt(kInf), kMax);
    QCOMPARE(dart::doubleToInt(-2.7), -2);
    QCOMPARE(dart::doubleToInt(9223372036854775808.0), kMax);
    QCOMPARE(dart::toInt32(3000000000), 2147483647);
    QCOMPARE(dart::toInt32(-3000000000), -2147483647 - 1);
  }

  void jsonNumbers() {
    QVERIFY(dart::isIntegerNumber(QJsonValue(qint64(5))));
    QVERIFY(!dart::isIntegerNumber(QJsonValue(5.5)));
    QVERIFY(!dart::isIntegerNumber(QJsonValue(u"5"_s)));
    QCOMPARE(dart::numToInt(QJsonValue(3.9)), 3);
    QCOMPARE(dart::numToInt(QJsonValue(-3.9)), -3);
    QCOMPARE(dart::numToInt(QJsonValue(1e300)), kMax);
    QCOMPARE(dart::numToInt(QJsonValue(kMax)), kMax);
    QCOMPARE(dart::numToInt(QJsonValue(true)), 0);
    QCOMPARE(dart::numToInt(QJsonValue(u"7"_s)), 0);
    QCOMPARE(dart::numToInt(QJsonValue()), 0);
  }

  void doubleToString_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("one") << 1.0 << u"1.0"_s;
    QTest::addRow("hundred") << 100.0 << u"100.0"_s;
    QTest::addRow("1e20 in full") << 1e20 << u"100000000000000000000.0"_s;
    QTest::addRow("1e21 exponent") << 1e21 << u"1e+21"_s;
    QTest::addRow("1.5e21") << 1.5e21 << u"1.5e+21"_s;
    QTest::addRow("fraction") << 123.456 << u"123.456"_s;
    QTest::addRow("shortest digits") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    QTest::addRow("1e-6 in full") << 1e-6 << u"0.000001"_s;
    QTest::addRow("1e-7 exponent") << 1e-7 << u"1e-7"_s;
    QTest::addRow("1.5e-7") << 1.5e-7 << u"1.5e-7"_s;
    QTest::addRow("small fraction") << 1.234e-5 << u"0.00001234"_s;
    QTest::addRow("negative") << -2.5 << u"-2.5"_s;
    QTest::addRow("2^63") << 9223372036854775808.0 << u"9223372036854776000.0"_s;
    QTest::addRow("largest") << std::numeric_limits<double>::max() << u"1.7976931348623157e+308"_s;
    QTest::addRow("smallest") << std::numeric_limits<double>::denorm_min() << u"5e-324"_s;
    QTest::addRow("zero") << 0.0 << u"0.0"_s;
    QTest::addRow("negative zero") << -0.0 << u"-0.0"_s;
    QTest::addRow("infinity") << kInf << u"Infinity"_s;
    QTest::addRow("minus infinity") << -kInf << u"-Infinity"_s;
    QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN() << u"NaN"_s;
  }
  void doubleToString() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(dart::doubleToString(value), text);
  }
};

DAVAD_TEST_MAIN(DartNumber)
#include "tst_dartnumber.moc"
