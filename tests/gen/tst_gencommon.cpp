#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

using OptInt = std::optional<int>;
using OptString = std::optional<QString>;
using OptArray = std::optional<QJsonArray>;
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptString)
Q_DECLARE_METATYPE(OptArray)

class GenCommon : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tables() {
    QCOMPARE(privateCidrs, QStringList({u"10.0.0.0/8"_s, u"172.16.0.0/12"_s, u"192.168.0.0/16"_s,
                                        u"127.0.0.0/8"_s, u"169.254.0.0/16"_s, u"100.64.0.0/10"_s,
                                        u"fc00::/7"_s, u"fe80::/10"_s, u"::1/128"_s}));
    QCOMPARE(localDomainRules,
             QStringList({u"domain:local"_s, u"domain:lan"_s, u"domain:home.arpa"_s, u"domain:localhost"_s}));
    QCOMPARE(ruDomainSuffixes,
             QStringList({u"ru"_s, u"su"_s, u"xn--p1ai"_s, u"xn--p1acf"_s, u"xn--80adxhks"_s, u"davad"_s}));
  }

  void unsupportedProfile() {
    const QString text = u"Протокол «UNKNOWN» не поддерживается"_s;
    try {
      throw UnsupportedProfile(text);
    } catch (const std::runtime_error& error) {
      QCOMPARE(QString::fromUtf8(error.what()), text);
      QCOMPARE(static_cast<const UnsupportedProfile&>(error).message, text);
    }
  }

  void reserved_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<OptArray>("reserved");
    QTest::addRow("three bytes") << QJsonValue(QJsonArray{1, 2, 3}) << OptArray(QJsonArray{1, 2, 3});
    QTest::addRow("bounds") << QJsonValue(QJsonArray{0, 255, 0}) << OptArray(QJsonArray{0, 255, 0});
    QTest::addRow("two") << QJsonValue(QJsonArray{1, 2}) << OptArray();
    QTest::addRow("four") << QJsonValue(QJsonArray{1, 2, 3, 4}) << OptArray();
    QTest::addRow("256") << QJsonValue(QJsonArray{1, 256, 3}) << OptArray();
    QTest::addRow("negative") << QJsonValue(QJsonArray{1, -1, 3}) << OptArray();
    QTest::addRow("fraction") << QJsonValue(QJsonArray{1, 2.5, 3}) << OptArray();
    QTest::addRow("string element") << QJsonValue(QJsonArray{1, u"2"_s, 3}) << OptArray();
    QTest::addRow("text") << QJsonValue(u"1,2,3"_s) << OptArray();
  }
  void reserved() {
    QFETCH(QJsonValue, value);
    QFETCH(OptArray, reserved);
    QCOMPARE(wgReserved(value), reserved);
  }

  void mtu_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("mtu");
    QTest::addRow("1280") << QJsonValue(1280) << 1280;
    QTest::addRow("lowest") << QJsonValue(576) << 576;
    QTest::addRow("highest") << QJsonValue(9000) << 9000;
    QTest::addRow("too low") << QJsonValue(575) << 1408;
    QTest::addRow("too high") << QJsonValue(9001) << 1408;
    QTest::addRow("fraction") << QJsonValue(1280.5) << 1408;
    QTest::addRow("text") << QJsonValue(u"1280"_s) << 1408;
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << 1408;
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << 1408;
  }
  void mtu() {
    QFETCH(QJsonValue, value);
    QFETCH(int, mtu);
    QCOMPARE(wgMtu(value, 1408), mtu);
  }

  void bandwidth_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<OptInt>("mbps");
    QTest::addRow("1") << QJsonValue(1) << OptInt(1);
    QTest::addRow("100000") << QJsonValue(100000) << OptInt(100000);
    QTest::addRow("0") << QJsonValue(0) << OptInt();
    QTest::addRow("100001") << QJsonValue(100001) << OptInt();
    QTest::addRow("negative") << QJsonValue(-5) << OptInt();
    QTest::addRow("fraction") << QJsonValue(50.5) << OptInt();
    QTest::addRow("text") << QJsonValue(u"100"_s) << OptInt();
  }
  void bandwidth() {
    QFETCH(QJsonValue, value);
    QFETCH(OptInt, mbps);
    QCOMPARE(bandwidthMbps(value), mbps);
  }

  void fingerprint_data() {
    QTest::addColumn<OptString>("given");
    QTest::addColumn<OptString>("used");
    QTest::addRow("mixed case") << OptString(u"Chrome"_s) << OptString(u"chrome"_s);
    QTest::addRow("upper case") << OptString(u"FIREFOX"_s) << OptString(u"firefox"_s);
    QTest::addRow("digits") << OptString(u"360"_s) << OptString(u"360"_s);
    QTest::addRow("randomized") << OptString(u"randomized"_s) << OptString(u"randomized"_s);
    QTest::addRow("versioned") << OptString(u"chrome_120"_s) << OptString(u"chrome"_s);
    QTest::addRow("other name") << OptString(u"hellochrome"_s) << OptString(u"chrome"_s);
    QTest::addRow("not trimmed") << OptString(u" firefox"_s) << OptString(u"chrome"_s);
    QTest::addRow("empty") << OptString(QString()) << OptString();
    QTest::addRow("absent") << OptString() << OptString();
  }
  void fingerprint() {
    QFETCH(OptString, given);
    QFETCH(OptString, used);
    QCOMPARE(normalizeFingerprint(given), used);
  }
};

DAVAD_TEST_MAIN(GenCommon)
#include "tst_gencommon.moc"
