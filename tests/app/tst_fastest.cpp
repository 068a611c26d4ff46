#include "app/fastest.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

using LatencyTable = QHash<QString, int>;

class FastestTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void pick_data() {
    QTest::addColumn<LatencyTable>("latency");
    QTest::addColumn<QString>("expected");
    QTest::addRow("smallest wins") << LatencyTable{{u"a"_s, 90}, {u"b"_s, 40}, {u"c"_s, 60}} << u"b"_s;
    QTest::addRow("earlier of equals") << LatencyTable{{u"a"_s, 90}, {u"b"_s, 40}, {u"c"_s, 40}} << u"b"_s;
    QTest::addRow("zero is a value") << LatencyTable{{u"a"_s, 0}, {u"b"_s, 40}} << u"a"_s;
    QTest::addRow("failed, pending and none never win") << LatencyTable{{u"a"_s, latency::failed},
                                                                        {u"b"_s, latency::pending},
                                                                        {u"c"_s, latency::none},
                                                                        {u"d"_s, 700}}
                                                        << u"d"_s;
    QTest::addRow("absent entry is none") << LatencyTable{{u"c"_s, 500}} << u"c"_s;
    QTest::addRow("no core runs it") << LatencyTable{{u"odd"_s, 1}, {u"c"_s, 500}} << u"c"_s;
    QTest::addRow("entry of a removed server") << LatencyTable{{u"gone"_s, 1}, {u"a"_s, 5}} << u"a"_s;
    QTest::addRow("nothing measured") << LatencyTable{{u"a"_s, latency::failed}} << QString();
  }
  void pick() {
    QFETCH(LatencyTable, latency);
    QFETCH(QString, expected);
    QList<Profile> profiles;
    for (const QString& id : {u"a"_s, u"b"_s, u"odd"_s, u"c"_s, u"d"_s}) {
      Profile p;
      p.id = id;
      p.name = id.toUpper();
      p.protocol = id == u"odd"_s ? u"carrier-pigeon"_s : proto::shadowsocks;
      p.server = u"198.51.100.1"_s;
      p.port = 8388;
      profiles << p;
    }
    const Profile* fastest = fastestProfile(profiles, latency);
    QCOMPARE(fastest ? fastest->id : QString(), expected);
  }
};

DAVAD_TEST_MAIN(FastestTest)
#include "tst_fastest.moc"
