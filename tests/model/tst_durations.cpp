#include "model/util_durations.h"
#include "testmain.h"

#include <cmath>

using namespace davad;
using namespace Qt::StringLiterals;

using OptDouble = std::optional<double>;
Q_DECLARE_METATYPE(OptDouble)

class Durations : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void goDuration_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptDouble>("ns");
    QTest::addRow("seconds") << u"300s"_s << OptDouble(3e11);
    QTest::addRow("minutes") << u"5m"_s << OptDouble(3e11);
    QTest::addRow("fraction") << u"1.5h"_s << OptDouble(5.4e12);
    QTest::addRow("negative") << u"-1.5h"_s << OptDouble(-5.4e12);
    QTest::addRow("two units") << u"5m30s"_s << OptDouble(3.3e11);
    QTest::addRow("ms before m") << u"2ms"_s << OptDouble(2e6);
    QTest::addRow("repeated unit") << u"1h1h"_s << OptDouble(7.2e12);
    QTest::addRow("leading point") << u".5s"_s << OptDouble(5e8);
    QTest::addRow("trailing point") << u"1.s"_s << OptDouble(1e9);
    QTest::addRow("micro sign") << u"1\u00B5s"_s << OptDouble(1000);
    QTest::addRow("greek mu") << u"1\u03BCs"_s << OptDouble(1000);
    QTest::addRow("us") << u"2us"_s << OptDouble(2000);
    QTest::addRow("fraction of a nanosecond") << u"1.5ns"_s << OptDouble(1.5);
    QTest::addRow("zero") << u"0"_s << OptDouble(0);
    QTest::addRow("plus zero") << u"+0"_s << OptDouble(0);
    QTest::addRow("minus zero") << u"-0"_s << OptDouble(0);
    QTest::addRow("rounds to the limit") << u"2562047h47m16.854775807s"_s << OptDouble(std::ldexp(1.0, 63));
    QTest::addRow("over the limit") << u"2562048h"_s << OptDouble();
    QTest::addRow("huge number") << (QString(400, u'9') + u"s"_s) << OptDouble();
    for (const QString& bad : {QString(), u"+"_s, u"1"_s, u"s"_s, u".s"_s, u"1x"_s, u"1e3s"_s, u"1ms5"_s,
                               u"1s m"_s, u" 1s"_s, u"1s "_s, u"0s0"_s, u"--1s"_s, u"1.2.3s"_s})
      QTest::addRow("no value: '%s'", qPrintable(bad)) << bad << OptDouble();
  }
  void goDuration() {
    QFETCH(QString, text);
    QFETCH(OptDouble, ns);
    QCOMPARE(parseGoDurationNs(text), ns);
  }
};

DAVAD_TEST_MAIN(Durations)
#include "tst_durations.moc"
