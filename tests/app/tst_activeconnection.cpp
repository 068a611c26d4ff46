#include "app/activeconnection.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class ActiveConnectionTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The service keeps the tag and hands it back: every key survives the trip.
  void theTagCarriesEveryField() {
    const ActiveConnection connection{
        u"a"_s, u"xray"_s, u"tun"_s, 2080,          ActiveConnection::Stats::Xray,
        40001,  u"s"_s,    40002,    u"Ethernet"_s, qint64{1700000000123}};
    const QJsonObject tag = connection.toTag();
    QCOMPARE(tag, (QJsonObject{{u"profileId"_s, u"a"_s},
                               {u"core"_s, u"xray"_s},
                               {u"mode"_s, u"tun"_s},
                               {u"mixedPort"_s, 2080},
                               {u"stats"_s, u"xray"_s},
                               {u"clashPort"_s, 40001},
                               {u"clashSecret"_s, u"s"_s},
                               {u"metricsPort"_s, 40002},
                               {u"iface"_s, u"Ethernet"_s},
                               {u"since"_s, qint64{1700000000123}}}));
    const ActiveConnection back = ActiveConnection::fromTag(tag);
    QCOMPARE(back.toTag(), tag);
    QCOMPARE(back.since, qint64{1700000000123});
  }

  void statsFromTheTag_data() {
    QTest::addColumn<QJsonValue>("stats");
    QTest::addColumn<ActiveConnection::Stats>("read");
    QTest::addRow("clash") << QJsonValue(u"clash"_s) << ActiveConnection::Stats::Clash;
    QTest::addRow("xray") << QJsonValue(u"xray"_s) << ActiveConnection::Stats::Xray;
    QTest::addRow("other case") << QJsonValue(u"Clash"_s) << ActiveConnection::Stats::Xray;
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << ActiveConnection::Stats::Xray;
  }
  void statsFromTheTag() {
    QFETCH(QJsonValue, stats);
    QFETCH(ActiveConnection::Stats, read);
    QJsonObject tag{{u"profileId"_s, u"a"_s}};
    if (!stats.isUndefined())
      tag.insert(u"stats"_s, stats);
    QCOMPARE(ActiveConnection::fromTag(tag).stats, read);
  }

  // An older service may hand back fewer keys: what is missing reads as none.
  void aPartialTagReadsAsNone() {
    const ActiveConnection read = ActiveConnection::fromTag(
        QJsonObject{{u"profileId"_s, u"b"_s}, {u"mode"_s, u"proxy"_s}, {u"mixedPort"_s, u"2080"_s}});
    QCOMPARE(read.profileId, u"b"_s);
    QCOMPARE(read.mode, u"proxy"_s);
    QVERIFY(read.core.isEmpty());
    QCOMPARE(read.mixedPort, 0);
    QCOMPARE(read.clashPort, 0);
    QVERIFY(read.iface.isEmpty());
    QCOMPARE(read.since, qint64{0});
  }
};

DAVAD_TEST_MAIN(ActiveConnectionTest)
#include "tst_activeconnection.moc"
