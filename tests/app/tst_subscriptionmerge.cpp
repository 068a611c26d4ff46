#include "app/subscriptionmerge.h"
#include "testmain.h"
#include "teststore.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kGroup = u"sub1"_s;

Profile server(const QString& id, const QString& name, const QString& host, int port = 443,
               const QString& group = kGroup) {
  Profile p;
  p.id = id;
  p.groupId = group;
  p.name = name;
  p.protocol = proto::trojan;
  p.server = host;
  p.port = port;
  p.password = u"pw"_s;
  return p;
}

}  // namespace

class SubscriptionMergeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void connectionKeyIgnoresLabels() {
    Profile a = server(u"a"_s, u"A"_s, u"h1"_s);
    a.source = u"trojan://pw@h1:443#A"_s;
    Profile b = server(u"b"_s, u"B"_s, u"h1"_s, 443, u"other"_s);
    QVERIFY(connectionKey(a) != connectionKey(b));  // the group is part of the connection record
    b.groupId = kGroup;
    QCOMPARE(connectionKey(a), connectionKey(b));
    b.password = u"changed"_s;
    QVERIFY(connectionKey(a) != connectionKey(b));
  }

  void connectionKeyIgnoresRemarksOfCustomConfig() {
    Profile a = server(u"a"_s, u"A"_s, u"h1"_s);
    a.custom =
        CustomConfig{CoreKind::Xray, u"config"_s, QJsonObject{{u"remarks"_s, u"NL"_s}, {u"x"_s, 1}}, {}};
    Profile b = a;
    b.custom->json.insert(u"remarks"_s, u"Нидерланды"_s);
    QCOMPARE(connectionKey(a), connectionKey(b));
    QVERIFY(isPanelConfig(a));
    b.custom->json.insert(u"x"_s, 2);
    QVERIFY(connectionKey(a) != connectionKey(b));
    b.custom->core = CoreKind::SingBox;
    QVERIFY(!isPanelConfig(b));
    QVERIFY(!isPanelConfig(server(u"c"_s, u"C"_s, u"h"_s)));
  }

  void successor_data() {
    QTest::addColumn<QList<Profile>>("list");
    QTest::addColumn<QString>("expected");
    const Profile sameKeyOtherName = server(u"k1"_s, u"Renamed"_s, u"h1"_s);
    const Profile sameKeySameName = server(u"k2"_s, u"Old"_s, u"h1"_s);
    const Profile sameName = server(u"n"_s, u"Old"_s, u"h9"_s);
    const Profile sameAddress = server(u"addr"_s, u"Other"_s, u"h1"_s);
    Profile otherKeySameAddress = sameAddress;
    otherKeySameAddress.password = u"new"_s;
    const Profile unrelated = server(u"u"_s, u"U"_s, u"h5"_s);
    QTest::addRow("key and name beat an earlier key match")
        << QList<Profile>{unrelated, sameKeyOtherName, sameKeySameName} << u"k2"_s;
    QTest::addRow("key beats name") << QList<Profile>{sameName, sameKeyOtherName} << u"k1"_s;
    QTest::addRow("first key match") << QList<Profile>{sameKeyOtherName, server(u"k3"_s, u"X"_s, u"h1"_s)}
                                     << u"k1"_s;
    QTest::addRow("name beats address") << QList<Profile>{otherKeySameAddress, sameName} << u"n"_s;
    QTest::addRow("protocol, host and port") << QList<Profile>{unrelated, otherKeySameAddress} << u"addr"_s;
    Profile otherPort = otherKeySameAddress;
    otherPort.port = 8443;
    QTest::addRow("another port is another server") << QList<Profile>{unrelated, otherPort} << QString();
    QTest::addRow("empty list") << QList<Profile>() << QString();
  }
  void successor() {
    QFETCH(QList<Profile>, list);
    QFETCH(QString, expected);
    const Profile* found = successorOf(server(u"old"_s, u"Old"_s, u"h1"_s), list);
    QCOMPARE(found ? found->id : QString(), expected);
  }

  void blockReplacedAfterOtherGroups() {
    const QList<Profile> current{
        server(u"s1"_s, u"S1"_s, u"h1"_s), server(u"m1"_s, u"M"_s, u"m"_s, 1, u"manual"_s),
        server(u"s2"_s, u"S2"_s, u"h2"_s), server(u"o1"_s, u"O"_s, u"o"_s, 1, u"sub2"_s)};
    const QList<Profile> fresh{server(u"n1"_s, u"N1"_s, u"h3"_s), server(u"n2"_s, u"N2"_s, u"h4"_s)};
    const GroupReplacement merged = replaceGroup(current, kGroup, fresh, u"m1"_s, QString());
    QCOMPARE(test::idsOf(merged.profiles), (QStringList{u"m1"_s, u"o1"_s, u"n1"_s, u"n2"_s}));
    QCOMPARE(merged.selectedId, u"m1"_s);
    QVERIFY(!merged.reconnect);
  }

  void selection_data() {
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<QList<Profile>>("fresh");
    QTest::addColumn<QString>("expected");
    const Profile renamed = server(u"new-a"_s, u"A renamed"_s, u"ha"_s);
    const Profile other = server(u"new-b"_s, u"B"_s, u"hb"_s);
    QTest::addRow("same id stays") << u"a"_s << QList<Profile>{other, server(u"a"_s, u"A2"_s, u"hz"_s)}
                                   << u"a"_s;
    QTest::addRow("gone: successor") << u"a"_s << QList<Profile>{other, renamed} << u"new-a"_s;
    QTest::addRow("gone without successor: first new") << u"a"_s << QList<Profile>{other} << u"new-b"_s;
    QTest::addRow("nothing selected: first new") << QString() << QList<Profile>{other, renamed} << u"new-b"_s;
    QTest::addRow("stale id: first new") << u"vanished"_s << QList<Profile>{other, renamed} << u"new-b"_s;
    QTest::addRow("other group's server stays") << u"m"_s << QList<Profile>{other} << u"m"_s;
  }
  void selection() {
    QFETCH(QString, selectedId);
    QFETCH(QList<Profile>, fresh);
    QFETCH(QString, expected);
    const QList<Profile> current{server(u"m"_s, u"M"_s, u"hm"_s, 1, u"manual"_s),
                                 server(u"a"_s, u"A"_s, u"ha"_s)};
    // Moved in: the successor is found among the profiles the result took over.
    QCOMPARE(replaceGroup(current, kGroup, std::move(fresh), selectedId, QString()).selectedId, expected);
  }

  void runningServer_data() {
    QTest::addColumn<QList<Profile>>("fresh");
    QTest::addColumn<QString>("activeId");
    QTest::addColumn<QString>("movedFrom");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QString>("replacedName");
    const Profile sameId = server(u"a"_s, u"A"_s, u"ha"_s);
    Profile sameIdRenamed = sameId;
    sameIdRenamed.name = u"A (Нидерланды)"_s;
    Profile sameIdChanged = sameId;
    sameIdChanged.password = u"rotated"_s;
    const Profile newIdSameConnection = server(u"a2"_s, u"A new"_s, u"ha"_s);
    const Profile elsewhere = server(u"z"_s, u"Z"_s, u"hz"_s);
    QTest::addRow("unchanged") << QList<Profile>{sameId} << u"a"_s << QString() << false << QString();
    QTest::addRow("renamed only") << QList<Profile>{sameIdRenamed} << u"a"_s << QString() << false
                                  << QString();
    QTest::addRow("same connection, new id")
        << QList<Profile>{elsewhere, newIdSameConnection} << u"a2"_s << u"a"_s << false << QString();
    QTest::addRow("parameters changed")
        << QList<Profile>{sameIdChanged} << u"a"_s << QString() << true << QString();
    QTest::addRow("gone, another server selected")
        << QList<Profile>{elsewhere} << u"a"_s << QString() << true << u"A"_s;
  }
  void runningServer() {
    QFETCH(QList<Profile>, fresh);
    QFETCH(QString, activeId);
    QFETCH(QString, movedFrom);
    QFETCH(bool, reconnect);
    QFETCH(QString, replacedName);
    const QList<Profile> current{server(u"a"_s, u"A"_s, u"ha"_s)};
    const GroupReplacement merged = replaceGroup(current, kGroup, fresh, u"a"_s, u"a"_s);
    QCOMPARE(merged.activeProfileId, activeId);
    QCOMPARE(merged.activeMovedFrom, movedFrom);
    QCOMPARE(merged.reconnect, reconnect);
    QCOMPARE(merged.replacedActiveName, replacedName);
  }

  void runningServerOfAnotherGroupIsLeftAlone() {
    const QList<Profile> current{server(u"m"_s, u"M"_s, u"hm"_s, 1, u"manual"_s),
                                 server(u"a"_s, u"A"_s, u"ha"_s)};
    const GroupReplacement merged = replaceGroup(current, kGroup, {}, u"m"_s, u"m"_s);
    QCOMPARE(merged.activeProfileId, u"m"_s);
    QVERIFY(!merged.reconnect);
  }
};

DAVAD_TEST_MAIN(SubscriptionMergeTest)
#include "tst_subscriptionmerge.moc"
