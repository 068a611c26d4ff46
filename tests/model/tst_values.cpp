#include "model/util_addresses.h"
#include "model/util_numbers.h"
#include "testmain.h"

#include <cmath>
#include <limits>

using namespace davad;
using namespace Qt::StringLiterals;

using OptInt = std::optional<int>;
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptText)

class Values : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void isIp_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ip");
    QTest::addColumn<bool>("cidrOrIp");
    QTest::addRow("ipv4") << u"1.2.3.4"_s << true << true;
    QTest::addRow("no range test") << u"999.0.0.1"_s << true << true;
    QTest::addRow("ipv6 loopback") << u"::1"_s << true << true;
    QTest::addRow("colon alone") << u":"_s << true << true;
    QTest::addRow("ipv4 with port has the ipv6 shape") << u"1.2.3.4:80"_s << true << true;
    QTest::addRow("three groups") << u"1.2.3"_s << false << false;
    QTest::addRow("five groups") << u"1.2.3.4.5"_s << false << false;
    QTest::addRow("four digits") << u"1234.1.1.1"_s << false << false;
    QTest::addRow("empty group") << u"1..3.4"_s << false << false;
    QTest::addRow("trailing dot") << u"1.2.3.4."_s << false << false;
    QTest::addRow("leading dot") << u".1.2.3"_s << false << false;
    QTest::addRow("zone") << u"fe80::1%eth0"_s << false << false;
    QTest::addRow("word") << u"abc"_s << false << false;
    QTest::addRow("empty") << QString() << false << false;
    QTest::addRow("cidr") << u"10.0.0.0/8"_s << false << true;
    QTest::addRow("prefix not range-tested") << u"10.0.0.0/999"_s << false << true;
    QTest::addRow("ipv6 cidr") << u"fc00::/7"_s << false << true;
    QTest::addRow("prefix not a number") << u"10.0.0.0/x"_s << false << false;
    QTest::addRow("two slashes") << u"1.2.3.4/8/9"_s << false << false;
    QTest::addRow("no address") << u"/8"_s << false << false;
    QTest::addRow("empty prefix") << u"1.2.3.4/"_s << false << false;
    QTest::addRow("prefix in spaces") << u"1.2.3.4/ 8 "_s << false << true;
  }
  void isIp() {
    QFETCH(QString, text);
    QFETCH(bool, ip);
    QFETCH(bool, cidrOrIp);
    QCOMPARE(davad::isIp(text), ip);
    QCOMPARE(davad::isCidrOrIp(text), cidrOrIp);
  }

  void parseBoundedInt_data() {
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptInt>("value");
    QTest::addRow("leading zeros") << OptText(u"0080"_s) << OptInt(80);
    QTest::addRow("upper bound") << OptText(u"65535"_s) << OptInt(65535);
    QTest::addRow("below range") << OptText(u"0"_s) << OptInt();
    QTest::addRow("above range") << OptText(u"65536"_s) << OptInt();
    QTest::addRow("minus") << OptText(u"-1"_s) << OptInt();
    QTest::addRow("plus") << OptText(u"+1"_s) << OptInt();
    QTest::addRow("blank") << OptText(u" 80"_s) << OptInt();
    QTest::addRow("ten digits") << OptText(u"1234567890"_s) << OptInt();
    QTest::addRow("empty") << OptText(QString()) << OptInt();
    QTest::addRow("absent") << OptText() << OptInt();
    QTest::addRow("arabic-indic digit") << OptText(u"٨"_s) << OptInt();
  }
  void parseBoundedInt() {
    QFETCH(OptText, text);
    QFETCH(OptInt, value);
    QCOMPARE(davad::parseBoundedInt(text, 1, 65535), value);
  }

  void boundedIntValue_data() {
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<OptInt>("value");
    QTest::addRow("integer") << QJsonValue(5) << OptInt(5);
    QTest::addRow("whole double") << QJsonValue(5.0) << OptInt(5);
    QTest::addRow("fraction") << QJsonValue(5.5) << OptInt();
    QTest::addRow("above") << QJsonValue(11) << OptInt();
    QTest::addRow("huge") << QJsonValue(1e300) << OptInt();
    QTest::addRow("nan") << QJsonValue(std::nan("")) << OptInt();
    QTest::addRow("string") << QJsonValue(u"5"_s) << OptInt();
    QTest::addRow("bool") << QJsonValue(true) << OptInt();
  }
  void boundedIntValue() {
    QFETCH(QJsonValue, json);
    QFETCH(OptInt, value);
    QCOMPARE(davad::boundedIntValue(json, 1, 10), value);
  }

  void formatBytes_data() {
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addRow("zero") << 0.0 << u"0 Б"_s;
    QTest::addRow("negative") << -5.0 << u"0 Б"_s;
    QTest::addRow("nan") << std::nan("") << u"0 Б"_s;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << u"0 Б"_s;
    QTest::addRow("bytes") << 500.0 << u"500 Б"_s;
    QTest::addRow("rounded up below a kilobyte") << 1023.6 << u"1024 Б"_s;
    QTest::addRow("one kilobyte") << 1024.0 << u"1.0 КБ"_s;
    QTest::addRow("one decimal") << 1536.0 << u"1.5 КБ"_s;
    QTest::addRow("no decimal from 100") << 102400.0 << u"100 КБ"_s;
    QTest::addRow("just below a megabyte") << 1048575.0 << u"1024 КБ"_s;
    QTest::addRow("one megabyte") << 1048576.0 << u"1.0 МБ"_s;
    QTest::addRow("gigabytes") << 3.5 * 1024 * 1024 * 1024 << u"3.5 ГБ"_s;
    QTest::addRow("stays in terabytes") << std::ldexp(1.0, 50) << u"1024 ТБ"_s;
    QTest::addRow("exponent form when huge") << std::ldexp(1e21, 40) << u"1e+21 ТБ"_s;
    QTest::addRow("fixed just below") << std::ldexp(1e20, 40) << u"100000000000000000000 ТБ"_s;
  }
  void formatBytes() {
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(davad::formatBytes(bytes), text);
  }

  void groupedCount_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::addRow("zero") << qint64(0) << u"0"_s;
    QTest::addRow("three digits") << qint64(999) << u"999"_s;
    QTest::addRow("four digits") << qint64(1000) << u"1\u00A0000"_s;
    QTest::addRow("the server limit") << qint64(10000) << u"10\u00A0000"_s;
    QTest::addRow("two groups") << qint64(1234567) << u"1\u00A0234\u00A0567"_s;
    QTest::addRow("negative") << qint64(-123456) << u"-123\u00A0456"_s;
  }
  void groupedCount() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(davad::groupedCount(count), text);
  }
};

DAVAD_TEST_MAIN(Values)
#include "tst_values.moc"
