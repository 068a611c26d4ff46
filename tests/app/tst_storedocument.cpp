#include "app/storedocument.h"
#include "import/links.h"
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

// A server with the fields the stored golden file was written with.
Profile goldenServer(const QString& id, const QString& name) {
  Profile p;
  p.id = id;
  p.name = name;
  p.protocol = u"vless"_s;
  p.server = u"example.com"_s;
  p.port = 443;
  return p;
}

// A store of mixed profiles: every link of the core matrix, as imported, and
// records with the texts a writer could get wrong.
StoreDocument mixedStore() {
  StoreDocument document;
  const QList<QByteArray> lines = test::readFixture(u"integration/fixtures/matrix_links.txt"_s).split('\n');
  for (const QByteArray& line : lines) {
    if (const std::optional<Profile> parsed = parseLink(QString::fromUtf8(line).trimmed(), u"sub1"_s))
      document.profiles.append(*parsed);
  }
  Profile marks =
      goldenServer(u"marks"_s, u"\uFEFF🇩🇪 \"Франкфурт\"\\\t\u0001\u2028"_s + QChar(0xD800) + u"x"_s);
  marks.password = u"\uFEFFsecret"_s;
  marks.opts = QJsonObject{{u"ports"_s, u"20000-30000"_s}, {u"upMbps"_s, 100}, {u"ratio"_s, 0.25}};
  marks.custom =
      CustomConfig{CoreKind::Xray, u"config"_s, QJsonObject{{u"log"_s, QJsonObject{}}}, QJsonArray{1}};
  document.profiles.append(marks);
  document.profiles.append(goldenServer(u"long"_s, QString(10000, QChar(u'й'))));
  Subscription subscription;
  subscription.id = u"sub1"_s;
  subscription.name = u"Подписка"_s;
  subscription.url = u"https://example.com/sub"_s;
  subscription.total = 1LL << 40;
  subscription.announce = u"строка\nвторая"_s;
  document.subscriptions = {subscription};
  document.settings.rulesDirect = {u"geosite:ru"_s, u"10.0.0.0/8"_s};
  document.settings.proxyPass = u"\uFEFFpass"_s;
  document.localAuthInit = true;
  document.selectedId = u"marks"_s;
  return document;
}

// Reads `bytes` both ways; a failure names the first difference.
void readsAsQt(const QByteArray& bytes) {
  const std::optional<StoreDocument> scanned = readStoreJson(bytes);
  const std::optional<StoreDocument> qt = detail::readStoreJsonWithQt(bytes);
  QCOMPARE(bool(scanned), bool(qt));
  if (!qt)
    return;
  QCOMPARE(scanned->settings, qt->settings);
  QCOMPARE(scanned->localAuthInit, qt->localAuthInit);
  QCOMPARE(scanned->localAuthAuto, qt->localAuthAuto);
  QCOMPARE(scanned->subscriptions, qt->subscriptions);
  QCOMPARE(scanned->profiles, qt->profiles);
  QCOMPARE(scanned->selectedId, qt->selectedId);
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

  // The bytes the store had before its writer was made direct.
  void writtenAsBefore() {
    const StoreDocument document = mixedStore();
    QVERIFY(document.profiles.size() > 50);
    QCOMPARE(storeJson(document), test::readFixture(u"app/fixtures/store_mixed.json"_s));
  }

  // Both readers give equal parts one shared copy; the store is written as it
  // was read, and a change to one profile is written for that one alone.
  void equalPartsReadShared_data() {
    QTest::addColumn<bool>("qtReader");
    QTest::addRow("scanner") << false;
    QTest::addRow("Qt") << true;
  }
  void equalPartsReadShared() {
    QFETCH(bool, qtReader);
    StoreDocument document;
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
      Profile p = goldenServer(id, id.toUpper());
      p.tls.emplace().sni = u"www.example.com"_s;
      p.transport.emplace().type = u"ws"_s;
      document.profiles.append(p);
    }
    document.selectedId = u"a"_s;
    const QByteArray bytes = storeJson(document);
    std::optional<StoreDocument> read = qtReader ? detail::readStoreJsonWithQt(bytes) : readStoreJson(bytes);
    QVERIFY(read);
    const QList<Profile>& profiles = read->profiles;
    QCOMPARE(profiles, document.profiles);
    QCOMPARE(&*profiles.at(1).tls, &*profiles.at(0).tls);
    QCOMPARE(&*profiles.at(2).transport, &*profiles.at(0).transport);
    QCOMPARE(storeJson(*read), bytes);

    read->profiles[1].tls->sni = u"b.example.com"_s;
    read->profiles[2].transport->path = u"/c"_s;
    document.profiles[1].tls->sni = u"b.example.com"_s;
    document.profiles[2].transport->path = u"/c"_s;
    QCOMPARE(storeJson(*read), storeJson(document));
  }

  void readsTextAsQt_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray base =
        R"({"profiles":[{"id":"a","name":"A","port":443,"tls":{"sni":"s"}}],"version":1})";
    const auto profile = [](const QByteArray& members) {
      return R"({"profiles":[{"id":"a",)" + members + R"(}],"selectedId":"a"})";
    };
    QTest::addRow("mixed store") << storeJson(mixedStore());
    QTest::addRow("plain") << base;
    QTest::addRow("white space around") << " \t\r\n" + base + " \n";
    QTest::addRow("garbage after") << base + "x";
    QTest::addRow("second document") << base + "{}";
    QTest::addRow("empty") << QByteArray("{}");
    QTest::addRow("array") << QByteArray("[]");
    QTest::addRow("leading mark") << "\xEF\xBB\xBF" + base;
    QTest::addRow("repeated top key") << QByteArray(R"({"selectedId":"a","selectedId":"b","profiles":[]})");
    QTest::addRow("repeated profile key") << profile(R"("name":"A","name":"B")");
    QTest::addRow("repeated tls key") << profile(R"("tls":{"sni":"a","sni":"b"})");
    QTest::addRow("repeated unknown key") << profile(R"("x":1,"x":[2])");
    QTest::addRow("unknown key past doubles") << profile(R"("x":1e25477599511627776)");
    QTest::addRow("unknown key in an option past doubles") << profile(R"("opts":{"x":[-1e400]})");
    QTest::addRow("fractional port") << profile(R"("port":443.9)");
    QTest::addRow("exponent port") << profile(R"("port":4e2)");
    QTest::addRow("negative zero port") << profile(R"("port":-0)");
    QTest::addRow("huge port") << profile(R"("port":99999999999)");
    QTest::addRow("text port") << profile(R"("port":"443")");
    QTest::addRow("leading zero") << profile(R"("port":0443)");
    QTest::addRow("number as name") << profile(R"("name":5,"protocol":null)");
    QTest::addRow("tls as text") << profile(R"("tls":"yes","transport":[])");
    QTest::addRow("transport without type") << profile(R"("transport":{"path":"/","extra":null})");
    QTest::addRow("transport type not text") << profile(R"("transport":{"type":1})");
    QTest::addRow("flags of every kind") << profile(R"("tls":{"insecure":1,"disableSni":true,"alpn":"h2"})");
    QTest::addRow("alpn of mixed values") << profile(R"("tls":{"alpn":["h2",1,null,true]})");
    QTest::addRow("opts not an object") << profile(R"("opts":[1],"custom":"x")");
    QTest::addRow("custom") << profile(
        R"("custom":{"core":"xray","kind":"config","json":{"a":{"a":1,"a":2}}})");
    QTest::addRow("escapes") << profile("\"name\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u00e9\\u0416\"");
    QTest::addRow("escaped mark first") << profile(R"("name":"\ufeffA","password":"\uFEFF")");
    QTest::addRow("raw mark first") << profile(
        "\"name\":\"\xEF\xBB\xBF"
        "A\"");
    QTest::addRow("escaped pair") << profile(R"("name":"\ud83c\udde9\ud83c\uddea")");
    QTest::addRow("escaped lone surrogate") << profile(R"("name":"\ud800x")");
    QTest::addRow("bad escape") << profile(R"("name":"\x")");
    QTest::addRow("raw control character") << profile("\"name\":\"a\x01\"");
    QTest::addRow("raw delete") << profile("\"name\":\"a\x7f\"");
    QTest::addRow("overlong UTF-8") << profile("\"name\":\"\xC0\xAF\"");
    QTest::addRow("encoded surrogate") << profile("\"name\":\"\xED\xA0\x80\"");
    QTest::addRow("noncharacter") << profile("\"name\":\"\xEF\xBF\xBF\"");
    QTest::addRow("cut UTF-8") << profile("\"name\":\"\xD0\"");
    QTest::addRow("key with escape") << profile(R"("n\u0061me":"B")");
    QTest::addRow("element not an object") << QByteArray(R"({"profiles":[1,{"id":"a"}]})");
    QTest::addRow("element without id") << QByteArray(R"({"profiles":[{"name":"x"},{"id":"a"}]})");
    QTest::addRow("profiles not an array") << QByteArray(R"({"profiles":{"id":"a"},"settings":3})");
    QTest::addRow("selection not text") << QByteArray(R"({"profiles":[{"id":"a"}],"selectedId":7})");
    QTest::addRow("deep nesting") << profile(QByteArray(R"("x":)") + QByteArray(300, '[') +
                                             QByteArray(300, ']'));
    QTest::addRow("missing comma") << QByteArray(R"({"profiles":[{"id":"a" "name":"b"}]})");
    QTest::addRow("trailing comma") << QByteArray(R"({"profiles":[{"id":"a",}]})");
  }
  void readsTextAsQt() {
    QFETCH(QByteArray, bytes);
    readsAsQt(bytes);
  }

  // A small store broken at every byte in several ways reads as Qt reads it.
  void brokenTextReadsAsQt() {
    StoreDocument document = mixedStore();
    document.profiles = {document.profiles.first(), document.profiles.at(document.profiles.size() - 2)};
    const QByteArray text = storeJson(document);
    const QByteArray bytes("\"\\,}]0e\xEF\x80");
    for (qsizetype at = 0; at < text.size(); ++at) {
      readsAsQt(QByteArray(text).remove(at, 1));
      for (const char byte : bytes) {
        readsAsQt(QByteArray(text).insert(at, byte));
        readsAsQt(QByteArray(text).replace(at, 1, &byte, 1));
      }
      if (QTest::currentTestFailed())
        QFAIL(qPrintable(u"at byte %1"_s.arg(at)));
    }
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
