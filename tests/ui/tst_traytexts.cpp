#include <QtTest>

#include "model/models.h"
#include "teststore.h"
#include "ui/shell/traynotifications_p.h"
#include "ui/shell/traytexts_p.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(davad::ConnStatus)
Q_DECLARE_METATYPE(davad::ui::ConnectionBalloon)
Q_DECLARE_METATYPE(davad::ui::ExpiryBalloon)

namespace {

const QString kFlagDe = u"\U0001F1E9\U0001F1EA"_s;
const QString kSmile = u"\U0001F600"_s;

QList<Profile> servers(int count) {
  QList<Profile> list;
  for (int i = 0; i < count; ++i)
    list.append(test::server(QString::number(i)));
  return list;
}

QStringList ids(const QList<TrayServerEntry>& entries) {
  QStringList result;
  for (const TrayServerEntry& entry : entries)
    result.append(entry.id);
  return result;
}

}  // namespace

class TrayTextsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void serverTitle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addRow("flag dropped") << kFlagDe + u"  Berlin   1 "_s << u"Berlin 1"_s;
    QTest::addRow("flag only keeps the flag") << kFlagDe << kFlagDe;
    QTest::addRow("no flag, white space simplified") << u"  a\t\tb  "_s << u"a b"_s;
    QTest::addRow("cut to 60") << QString(70, u'x') << QString(60, u'x');
    QTest::addRow("cut keeps a pair whole") << QString(59, u'x') + kSmile << QString(59, u'x');
  }
  void serverTitle() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    const Profile profile = test::server(u"a"_s, name);
    QCOMPARE(trayServerTitle(&profile), title);
    QCOMPARE(trayServerTitle(nullptr), QString());
  }

  void toolTip_data() {
    QTest::addColumn<ConnStatus>("status");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("uptime");
    QTest::addColumn<QString>("tip");
    const QString traffic = u"\n↓ 2.0 КБ/с   ↑ 512 Б/с"_s;
    QTest::addRow("disconnected") << ConnStatus::Disconnected << false << u"x"_s << 0ll
                                  << u"Davad VPN — не подключено"_s;
    QTest::addRow("connecting") << ConnStatus::Connecting << false << QString() << 0ll
                                << u"Davad VPN — подключение…"_s;
    QTest::addRow("reconnecting") << ConnStatus::Connecting << true << QString() << 0ll
                                  << u"Davad VPN — переподключение…"_s;
    QTest::addRow("disconnecting") << ConnStatus::Disconnecting << false << QString() << 0ll
                                   << u"Davad VPN — отключение…"_s;
    QTest::addRow("error") << ConnStatus::Error << true << QString() << 0ll
                           << u"Davad VPN — ошибка подключения"_s;
    QTest::addRow("connected") << ConnStatus::Connected << false << u"Berlin"_s << 3723ll
                               << u"Berlin"_s + traffic + u"\nПодключено 01:02:03"_s;
    QTest::addRow("title cut to 40") << ConnStatus::Connected << false << QString(50, u'y') << 59ll
                                     << QString(40, u'y') + traffic + u"\nПодключено 00:00:59"_s;
    QTest::addRow("title cut keeps a pair whole")
        << ConnStatus::Connected << false << QString(39, u'y') + kSmile << 0ll
        << QString(39, u'y') + traffic + u"\nПодключено 00:00:00"_s;
    QTest::addRow("hours beyond two digits") << ConnStatus::Connected << false << u"B"_s << 100 * 3600ll + 5
                                             << u"B"_s + traffic + u"\nПодключено 100:00:05"_s;
    QTest::addRow("clock behind the start")
        << ConnStatus::Connected << false << u"B"_s << -30ll << u"B"_s + traffic + u"\nПодключено 00:00:00"_s;
  }
  void toolTip() {
    QFETCH(ConnStatus, status);
    QFETCH(bool, reconnect);
    QFETCH(QString, title);
    QFETCH(qint64, uptime);
    QFETCH(QString, tip);
    QCOMPARE(trayToolTip(status, reconnect, title, 2048, 512, uptime), tip);
  }

  void serverOrderAndLimit() {
    // 25 servers: the selected one is the slowest, twelve are measured in
    // reverse list order, "3" and "4" tie, and the rest are unmeasured.
    const QList<Profile> list = servers(25);
    QHash<QString, int> latency;
    for (int i = 0; i < 12; ++i)
      latency.insert(QString::number(i), 500 - i * 10);
    latency.insert(u"3"_s, 100);
    latency.insert(u"4"_s, 100);
    latency.insert(u"20"_s, 9000);
    const QList<TrayServerEntry> entries = trayServerEntries(list, u"20"_s, latency);
    QCOMPARE(ids(entries), (QStringList{u"20"_s, u"3"_s, u"4"_s, u"11"_s, u"10"_s, u"9"_s, u"8"_s, u"7"_s,
                                        u"6"_s, u"5"_s}));
    QCOMPARE(entries.first().text, u"Server 20   9000 мс"_s);
    QCOMPARE(entries.at(1).text, u"Server 3   100 мс"_s);
    for (const TrayServerEntry& entry : entries)
      QCOMPARE(entry.checked, entry.id == u"20"_s);
  }

  void unmeasuredFollowInListOrder_data() {
    QTest::addColumn<int>("value");
    QTest::addRow("failed") << latency::failed;
    QTest::addRow("being measured") << latency::pending;
    QTest::addRow("no answer") << latency::none;
  }
  void unmeasuredFollowInListOrder() {
    QFETCH(int, value);
    const QList<Profile> list = servers(4);
    const QHash<QString, int> latency{{u"0"_s, value}, {u"2"_s, 0}, {u"3"_s, value}};
    const QList<TrayServerEntry> entries = trayServerEntries(list, QString(), latency);
    QCOMPARE(ids(entries), (QStringList{u"2"_s, u"0"_s, u"1"_s, u"3"_s}));
    QCOMPARE(entries.at(0).text, u"Server 2   0 мс"_s);
    QCOMPARE(entries.at(1).text, u"Server 0"_s);
    QVERIFY(!entries.at(0).checked);
  }

  void entryTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addRow("ampersand shown as itself") << u"A & B"_s << u"A && B"_s;
    QTest::addRow("flag dropped, spaces kept") << kFlagDe + u" a  b"_s << u"a  b"_s;
    QTest::addRow("flag only keeps the flag") << kFlagDe << kFlagDe;
    QTest::addRow("cut to 40 before escaping") << QString(39, u'x') + u"&&"_s << QString(39, u'x') + u"&&"_s;
    QTest::addRow("cut keeps a pair whole") << QString(39, u'x') + kSmile << QString(39, u'x');
  }
  void entryTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QList<TrayServerEntry> entries = trayServerEntries({test::server(u"a"_s, name)}, u"a"_s, {});
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().text, text);
    QVERIFY(entries.first().checked);
    QVERIFY(trayServerEntries({}, u"a"_s, {}).isEmpty());
  }

  void connectionBalloons_data() {
    QTest::addColumn<ConnStatus>("prev");
    QTest::addColumn<bool>("prevReconnect");
    QTest::addColumn<ConnStatus>("now");
    QTest::addColumn<bool>("reconnectNow");
    QTest::addColumn<ConnectionBalloon>("balloon");
    using S = ConnStatus;
    using B = ConnectionBalloon;
    QTest::addRow("connected") << S::Connecting << false << S::Connected << false << B::Connected;
    QTest::addRow("adopted at start") << S::Disconnected << false << S::Connected << false << B::Connected;
    QTest::addRow("restored") << S::Connecting << true << S::Connected << false << B::Restored;
    QTest::addRow("drop") << S::Connected << false << S::Connecting << true << B::Interrupted;
    QTest::addRow("switch of server") << S::Connected << false << S::Connecting << false << B::None;
    QTest::addRow("first attempt fails") << S::Connecting << false << S::Error << false << B::FailedFresh;
    QTest::addRow("fails while connected") << S::Connected << false << S::Error << false << B::FailedDrop;
    QTest::addRow("reconnect fails") << S::Connecting << true << S::Error << false << B::FailedDrop;
    QTest::addRow("user disconnect") << S::Disconnecting << false << S::Disconnected << false
                                     << B::Disconnected;
    QTest::addRow("stopped under us") << S::Connected << false << S::Disconnected << false << B::Disconnected;
    QTest::addRow("attempt cancelled") << S::Connecting << false << S::Disconnected << false << B::None;
    QTest::addRow("error cleared") << S::Error << false << S::Disconnected << false << B::None;
    QTest::addRow("attempt starts") << S::Disconnected << false << S::Connecting << false << B::None;
    QTest::addRow("disconnecting") << S::Connected << false << S::Disconnecting << false << B::None;
    QTest::addRow("unchanged") << S::Connected << true << S::Connected << false << B::None;
  }
  void connectionBalloons() {
    QFETCH(ConnStatus, prev);
    QFETCH(bool, prevReconnect);
    QFETCH(ConnStatus, now);
    QFETCH(bool, reconnectNow);
    QFETCH(ConnectionBalloon, balloon);
    QCOMPARE(connectionBalloon(prev, prevReconnect, now, reconnectNow), balloon);
  }

  void expiryWindow_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<ExpiryBalloon>("balloon");
    QTest::addRow("74 hours ahead") << 74 * 3600ll << ExpiryBalloon::None;
    QTest::addRow("just beyond 73 hours") << 262800ll << ExpiryBalloon::None;
    QTest::addRow("73 hours") << 262799ll << ExpiryBalloon::Expiring;
    QTest::addRow("72 hours") << 72 * 3600ll << ExpiryBalloon::Expiring;
    QTest::addRow("expired 30 minutes ago") << -1800ll << ExpiryBalloon::Expiring;
    QTest::addRow("expired just under an hour ago") << -3599ll << ExpiryBalloon::Expiring;
    QTest::addRow("expired an hour ago") << -3600ll << ExpiryBalloon::Expired;
    QTest::addRow("expired 2 hours ago") << -7200ll << ExpiryBalloon::Expired;
  }
  void expiryWindow() {
    QFETCH(qint64, left);
    QFETCH(ExpiryBalloon, balloon);
    QCOMPARE(expiryBalloon(left), balloon);
  }
};

QTEST_APPLESS_MAIN(TrayTextsTest)
#include "tst_traytexts.moc"
