#include <QtTest>

#include "model/models.h"
#include "ui/pages/serverlistrows.h"

using namespace davad;
using namespace davad::ui;
using Rows = QList<ServerListRow>;

namespace {

Profile server(const QString& id, const QString& group, const QString& name = {},
               const QString& address = QStringLiteral("203.0.113.9")) {
  Profile p;
  p.id = id;
  p.groupId = group;
  p.name = name.isEmpty() ? id : name;
  p.server = address;
  p.protocol = proto::trojan;
  return p;
}

Subscription subscription(const QString& id, const QString& name) {
  Subscription s;
  s.id = id;
  s.name = name;
  return s;
}

ServerListRow head(const QString& id) {
  return {true, id};
}

ServerListRow row(const QString& id) {
  return {false, id};
}

// Two subscriptions listed B before A, one of them empty, and own servers.
struct World {
  QList<Subscription> subscriptions{subscription(QStringLiteral("subB"), QStringLiteral("Бета")),
                                    subscription(QStringLiteral("subE"), QStringLiteral("Пустая")),
                                    subscription(QStringLiteral("subA"), QStringLiteral("Альфа"))};
  QList<Profile> profiles;

  World() {
    Profile reality = server(QStringLiteral("a1"), QStringLiteral("subA"), QStringLiteral("Frankfurt"));
    reality.protocol = proto::vless;
    reality.tls = TlsOptions{};
    reality.tls->pbk = QStringLiteral("key");
    reality.transport = TransportOptions{};
    reality.transport->type = QStringLiteral("grpc");
    profiles = {reality,
                server(QStringLiteral("m1"), Profile::manualGroup, QStringLiteral("Дом")),
                server(QStringLiteral("b1"), QStringLiteral("subB"), QStringLiteral("Tokyo")),
                server(QStringLiteral("gone"), QStringLiteral("subRemoved"), QStringLiteral("Tokyo old")),
                server(QStringLiteral("a2"), QStringLiteral("subA"), QStringLiteral("Paris"),
                       QStringLiteral("vless.example.org")),
                server(QStringLiteral("b2"), QStringLiteral("subB"), QStringLiteral("Osaka"))};
  }

  Rows rows(const QString& filter = {}, bool sort = false, const QHash<QString, int>& latency = {}) const {
    return serverListRows(profiles, subscriptions, latency, serverFilterText(filter), sort);
  }
};

}  // namespace

class ServerListRowsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void nothingGivesNoRows() {
    QVERIFY(serverListRows({}, {}, {}, {}, false).isEmpty());
    QVERIFY(serverListRows({}, {}, {}, {}, true).isEmpty());
  }

  void groupsInSubscriptionOrderThenOwn() {
    const Rows expected{
        head(QStringLiteral("subB")), row(QStringLiteral("b1")),    row(QStringLiteral("b2")),
        head(QStringLiteral("subE")), head(QStringLiteral("subA")), row(QStringLiteral("a1")),
        row(QStringLiteral("a2")),    head(Profile::manualGroup),   row(QStringLiteral("m1"))};
    QCOMPARE(World().rows(), expected);
  }

  void withoutOwnServersNoOwnHeader() {
    World w;
    w.profiles.removeIf([](const Profile& p) { return p.groupId == Profile::manualGroup; });
    QVERIFY(!w.rows().contains(head(Profile::manualGroup)));
    QVERIFY(w.rows().contains(head(QStringLiteral("subE"))));
  }

  void filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Rows>("rows");
    QTest::addRow("name, any case") << QStringLiteral("  tOKYO ")
                                    << Rows{head(QStringLiteral("subB")), row(QStringLiteral("b1"))};
    QTest::addRow("address or summary")
        << QStringLiteral(" VLESS ")
        << Rows{head(QStringLiteral("subA")), row(QStringLiteral("a1")), row(QStringLiteral("a2"))};
    QTest::addRow("summary only") << QStringLiteral("grpc")
                                  << Rows{head(QStringLiteral("subA")), row(QStringLiteral("a1"))};
    QTest::addRow("own group") << QStringLiteral("дом")
                               << Rows{head(Profile::manualGroup), row(QStringLiteral("m1"))};
    QTest::addRow("subscription name is not searched") << QStringLiteral("Альфа") << Rows{};
    QTest::addRow("nothing matches") << QStringLiteral("zzz") << Rows{};
  }

  void filter() {
    QFETCH(QString, filter);
    QFETCH(Rows, rows);
    QCOMPARE(World().rows(filter), rows);
  }

  void filterText() {
    QCOMPARE(serverFilterText(QStringLiteral(" \tVLESS  ")), QStringLiteral("vless"));
    QCOMPARE(serverFilterText(QStringLiteral("   ")), QString());
  }

  void latencyKeys_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("key");
    QTest::addRow("no entry") << QVariant() << 500000;
    QTest::addRow("zero") << QVariant(0) << 0;
    QTest::addRow("measured") << QVariant(87) << 87;
    QTest::addRow("not measured") << QVariant(latency::none) << 500000;
    QTest::addRow("being measured") << QVariant(latency::pending) << 500000;
    QTest::addRow("no answer") << QVariant(latency::failed) << 1000000;
  }

  void latencyKeys() {
    QFETCH(QVariant, value);
    QFETCH(int, key);
    QHash<QString, int> latency;
    if (value.isValid())
      latency.insert(QStringLiteral("p"), value.toInt());
    QCOMPARE(latencySortKey(latency, QStringLiteral("p")), key);
  }

  void latencySortIsStableWithinGroups() {
    World w;
    const QString g = QStringLiteral("subE");
    w.profiles = {server(QStringLiteral("s120"), g),
                  server(QStringLiteral("sNone"), g),
                  server(QStringLiteral("sFail"), g),
                  server(QStringLiteral("s80"), g),
                  server(QStringLiteral("sPend"), g),
                  server(QStringLiteral("sOther"), g),
                  server(QStringLiteral("m80"), Profile::manualGroup),
                  server(QStringLiteral("m10"), Profile::manualGroup)};
    const QHash<QString, int> latency{
        {QStringLiteral("s120"), 120}, {QStringLiteral("sFail"), latency::failed},
        {QStringLiteral("s80"), 80},   {QStringLiteral("sPend"), latency::pending},
        {QStringLiteral("m80"), 80},   {QStringLiteral("m10"), 10}};
    const Rows sorted{
        head(QStringLiteral("subB")),  head(QStringLiteral("subE")), row(QStringLiteral("s80")),
        row(QStringLiteral("s120")),   row(QStringLiteral("sNone")), row(QStringLiteral("sPend")),
        row(QStringLiteral("sOther")), row(QStringLiteral("sFail")), head(QStringLiteral("subA")),
        head(Profile::manualGroup),    row(QStringLiteral("m10")),   row(QStringLiteral("m80"))};
    QCOMPARE(w.rows({}, true, latency), sorted);
    // Without sorting the list order holds.
    QCOMPARE(w.rows({}, false, latency).at(2), row(QStringLiteral("s120")));
  }

  void keptRow_data() {
    const ServerListRow a = row(QStringLiteral("a")), b = row(QStringLiteral("b")),
                        c = row(QStringLiteral("c")), d = row(QStringLiteral("d"));
    // A header may be current too; it is told from a server row by its kind, not its id alone.
    const ServerListRow g = head(QStringLiteral("g")), sameIdAsHeader = row(QStringLiteral("g"));
    QTest::addColumn<Rows>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<Rows>("after");
    QTest::addColumn<int>("kept");
    QTest::addRow("re-sorted") << Rows{g, a, b, c} << 1 << Rows{g, c, b, a} << 3;
    QTest::addRow("header") << Rows{g, a} << 0 << Rows{a, g} << 1;
    QTest::addRow("a server named as the header is not it")
        << Rows{g, a} << 0 << Rows{sameIdAsHeader, a} << 1;
    QTest::addRow("gone: the one below") << Rows{g, a, b, c} << 2 << Rows{g, a, c} << 2;
    QTest::addRow("gone with the one below: the one above") << Rows{g, a, b, c} << 2 << Rows{g, a} << 1;
    QTest::addRow("gone with its neighbours: the next nearest") << Rows{a, b, c, d} << 1 << Rows{d} << 0;
    QTest::addRow("all gone: the same number") << Rows{g, a, b} << 1 << Rows{c, d} << 1;
    QTest::addRow("all gone from the end: the last") << Rows{g, a, b} << 2 << Rows{c} << 0;
    QTest::addRow("nothing listed") << Rows{g, a} << 1 << Rows{} << -1;
  }

  void keptRow() {
    QFETCH(Rows, before);
    QFETCH(int, current);
    QFETCH(Rows, after);
    QFETCH(int, kept);
    QCOMPARE(davad::ui::keptRow(before, current, after), kept);
  }
};

QTEST_GUILESS_MAIN(ServerListRowsTest)
#include "tst_serverlistrows.moc"
