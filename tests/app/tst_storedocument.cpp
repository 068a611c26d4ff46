#include "app/storedocument.h"
#include "testmain.h"
#include "teststore.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QByteArray json(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray profilesJson(const QStringList& ids) {
  QJsonArray array;
  for (const QString& id : ids)
    array.append(id.isNull() ? QJsonObject{{u"name"_s, u"no id"_s}} : test::server(id).toJson());
  return array;
}

}  // namespace

class StoreDocumentTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void unreadableGivesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("garbage") << QByteArray("\x01\x02not json");
    QTest::addRow("empty object") << QByteArray("{}");
    QTest::addRow("array") << QByteArray("[{\"version\":1}]");
    QTest::addRow("number") << QByteArray("5");
    QTest::addRow("cut short") << QByteArray("{\"version\":1,\"profiles\":[");
  }
  void unreadableGivesNothing() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!readStoreJson(bytes));
  }

  void writesEveryKey() {
    const Profile server = test::server(u"a"_s, u"A"_s);
    StoreDocument document;
    document.localAuthInit = true;
    document.profiles = {server};
    document.selectedId = u"a"_s;
    const QByteArray bytes = storeJson(document);
    // Compact: no value holds white space, so any would be the writer's.
    QVERIFY(!bytes.contains(' ') && !bytes.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(object.value(u"version"_s), QJsonValue(1));
    QCOMPARE(object.value(u"settings"_s).toObject(), AppSettings().toJson());
    QCOMPARE(object.value(u"localAuthInit"_s), QJsonValue(true));
    QCOMPARE(object.value(u"localAuthAuto"_s), QJsonValue(false));
    QCOMPARE(object.value(u"subscriptions"_s), QJsonValue(QJsonArray()));
    QCOMPARE(object.value(u"profiles"_s), QJsonValue(QJsonArray{server.toJson()}));
    QCOMPARE(object.value(u"selectedId"_s), QJsonValue(u"a"_s));
  }

  void roundTripKeepsEverything() {
    StoreDocument document;
    document.settings.mode = u"proxy"_s;
    document.settings.proxyUser = u"davad"_s;
    document.settings.proxyPass = u"pass"_s;
    document.localAuthInit = true;
    document.localAuthAuto = true;
    Subscription subscription;
    subscription.id = u"s1"_s;
    subscription.url = u"https://example.com/sub"_s;
    subscription.total = 1LL << 40;
    document.subscriptions = {subscription};
    // Qt's own reader drops a byte-order mark at the start of a string.
    document.profiles = {test::server(u"a"_s, u"\uFEFF🇩🇪 Frankfurt"_s),
                         test::server(u"b"_s, u"mid\uFEFFdle\uFEFF"_s)};
    document.profiles[0].password = u"\uFEFFsecret"_s;
    document.selectedId = u"b"_s;

    const std::optional<StoreDocument> read = readStoreJson(storeJson(document));
    QVERIFY(read);
    QCOMPARE(read->settings, document.settings);
    QVERIFY(read->localAuthInit && read->localAuthAuto);
    QCOMPARE(read->subscriptions, document.subscriptions);
    QCOMPARE(read->profiles, document.profiles);
    QCOMPARE(read->selectedId, u"b"_s);
  }

  void lenientRead_data() {
    QTest::addColumn<QJsonObject>("store");
    QTest::addColumn<QStringList>("profileIds");
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<bool>("localAuthInit");
    QTest::addRow("elements without an id skipped")
        << QJsonObject{{u"profiles"_s, profilesJson({u"a"_s, QString(), u"b"_s})}, {u"selectedId"_s, u"b"_s}}
        << QStringList{u"a"_s, u"b"_s} << u"b"_s << false;
    QTest::addRow("dangling selection takes the first")
        << QJsonObject{{u"profiles"_s, profilesJson({u"a"_s, u"b"_s})}, {u"selectedId"_s, u"gone"_s}}
        << QStringList{u"a"_s, u"b"_s} << u"a"_s << false;
    QTest::addRow("no profiles, no selection")
        << QJsonObject{{u"profiles"_s, QJsonArray()}, {u"selectedId"_s, u"gone"_s}} << QStringList()
        << QString() << false;
    QTest::addRow("duplicates kept") << QJsonObject{{u"profiles"_s, profilesJson({u"a"_s, u"a"_s})}}
                                     << QStringList{u"a"_s, u"a"_s} << u"a"_s << false;
    QTest::addRow("wrong types read as defaults")
        << QJsonObject{{u"profiles"_s, u"many"_s}, {u"settings"_s, 3}, {u"localAuthInit"_s, u"true"_s}}
        << QStringList() << QString() << false;
    QTest::addRow("flags as booleans")
        << QJsonObject{{u"localAuthInit"_s, true}} << QStringList() << QString() << true;
  }
  void lenientRead() {
    QFETCH(QJsonObject, store);
    QFETCH(QStringList, profileIds);
    QFETCH(QString, selectedId);
    QFETCH(bool, localAuthInit);
    const std::optional<StoreDocument> read = readStoreJson(json(store));
    QVERIFY(read);
    QCOMPARE(test::idsOf(read->profiles), profileIds);
    QCOMPARE(read->selectedId, selectedId);
    QCOMPARE(read->localAuthInit, localAuthInit);
    QCOMPARE(read->settings, AppSettings());
  }

  void subscriptionsWithoutIdSkipped() {
    const QJsonObject store{{u"subscriptions"_s, QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}}, QJsonObject{},
                                                            u"text"_s, QJsonObject{{u"id"_s, u"s2"_s}}}}};
    const std::optional<StoreDocument> read = readStoreJson(json(store));
    QVERIFY(read);
    QCOMPARE(read->subscriptions.size(), 2);
    QCOMPARE(read->subscriptions.at(1).id, u"s2"_s);
  }
};

DAVAD_TEST_MAIN(StoreDocumentTest)
#include "tst_storedocument.moc"
