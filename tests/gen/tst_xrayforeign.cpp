#include "gen/xray_foreign.h"
#include "profilejson.h"
#include "testmain.h"

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

class XrayForeign : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void topLevel() {
    QCOMPARE(foreignTopLevel(), QStringList({u"dns"_s, u"routing"_s, u"outbounds"_s, u"observatory"_s,
                                             u"burstObservatory"_s, u"policy"_s, u"fakedns"_s}));
  }

  void unsafeExt_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("unsafe");
    QTest::addRow("plain file") << u"ext:custom.dat:ads"_s << false;
    QTest::addRow("parent") << u"ext:../x.dat:tag"_s << true;
    QTest::addRow("folder") << u"ext:data/x.dat:tag"_s << true;
    QTest::addRow("backslash") << u"ext:C:\\x.dat:tag"_s << true;
    QTest::addRow("negated capitals") << u"  !!EXT-SITE:a/b:c"_s << true;
    QTest::addRow("spaced marks") << u"! ! ext-ip:..x.dat:ru"_s << true;
    QTest::addRow("ext-domain") << u"ext-domain:a\\b:c"_s << true;
    QTest::addRow("geosite with slash") << u"geosite:a/b"_s << false;
    QTest::addRow("domain with slash") << u"domain:a/b"_s << false;
    QTest::addRow("empty") << u""_s << false;
    QTest::addRow("only marks") << u"!!"_s << false;
    // Hostile lengths: the marks are walked once, not copied per mark.
    QTest::addRow("a million marks, then a folder") << QString(1'000'000, u'!') + u"ext:a/x.dat:b"_s << true;
    QTest::addRow("a million marks, then a plain file")
        << QString(1'000'000, u'!') + u"ext:x.dat:b"_s << false;
  }
  void unsafeExt() {
    QFETCH(QString, value);
    QFETCH(bool, unsafe);
    QCOMPARE(isUnsafeExtValue(value), unsafe);
  }

  void filter_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("unsafe element dropped")
        << QByteArray(R"({"domain":["ext:../x.dat:a","example.com",3],"outboundTag":"direct"})") << true
        << QByteArray(R"({"domain":["example.com",3],"outboundTag":"direct"})");
    QTest::addRow("only unsafe elements")
        << QByteArray(R"({"ip":["ext-ip:/etc/x.dat:a"]})") << false << QByteArray();
    QTest::addRow("unsafe string member")
        << QByteArray(R"({"domain":"ext:a/b:c","x":[]})") << false << QByteArray();
    QTest::addRow("empty array untouched")
        << QByteArray(R"({"domain":[],"port":443})") << true << QByteArray(R"({"domain":[],"port":443})");
    QTest::addRow("no strings or arrays") << QByteArray(R"({"port":443,"x":{"domain":"ext:../a:b"}})") << true
                                          << QByteArray(R"({"port":443,"x":{"domain":"ext:../a:b"}})");
  }
  void filter() {
    QFETCH(QByteArray, object);
    QFETCH(bool, keep);
    QFETCH(QByteArray, after);
    QJsonObject value = test::jsonObject(object);
    QCOMPARE(filterExtValues(value), keep);
    if (keep)
      QCOMPARE(value, test::jsonObject(after));
  }

  void caseInsensitiveValues() {
    const QJsonObject object =
        test::jsonObject(R"({"StreamSettings": 1, "streamsettings": 2, "\u017Ftream": 3})");
    QCOMPARE(ciValues(object, u"streamSettings"_s), QList<QJsonValue>({1, 2}));
    QCOMPARE(ciValues(object, u"stream"_s), QList<QJsonValue>{QJsonValue(3)});
    QCOMPARE(ciValues(QJsonValue(QJsonArray{object}), u"streamSettings"_s), QList<QJsonValue>());
  }

  void probeInterval_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QJsonValue>("bounded");
    QTest::addRow("5m") << QJsonValue(u"5m"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("1h") << QJsonValue(u"1h"_s) << QJsonValue(u"1h"_s);
    QTest::addRow("300s") << QJsonValue(u"300s"_s) << QJsonValue(u"300s"_s);
    QTest::addRow("299s") << QJsonValue(u"299s"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("1m") << QJsonValue(u"1m"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("30s") << QJsonValue(u"30s"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("negative") << QJsonValue(u"-1h"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("not a duration") << QJsonValue(u"abc"_s) << QJsonValue(u"5m"_s);
    QTest::addRow("number") << QJsonValue(600) << QJsonValue(u"5m"_s);
    QTest::addRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue(u"5m"_s);
  }
  void probeInterval() {
    QFETCH(QJsonValue, value);
    QFETCH(QJsonValue, bounded);
    QCOMPARE(boundProbeInterval(value), bounded);
  }
};

DAVAD_TEST_MAIN(XrayForeign)
#include "tst_xrayforeign.moc"
