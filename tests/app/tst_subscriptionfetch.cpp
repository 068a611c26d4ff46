#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "app/replytext.h"
#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "import/subscription.h"
#include "import/testhooks_p.h"
#include "localhttpserver.h"
#include "socks5relay.h"
#include "testmain.h"
#include "teststore.h"
#include "waits.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(davad::test::LocalHttpServer::Response)

namespace {

const QString kNoConnection = u"Нет связи с сервером подписки"_s;
const QByteArray kLinks = "trojan://pw@a.example.com:443#A\ntrojan://pw@b.example.com:443#B\n";
const QByteArray kPanel =
    R"([{"remarks":"P","outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"p.example.com",)"
    R"("port":443,"users":[{"id":"b831381d-6324-4d53-ad4f-8cda48b30811","encryption":"none"}]}]}}]}])";

// A controller whose store holds one subscription on `url` with `profiles`.
struct Fixture {
  ControllerWorld world;
  QSignalSpy* notices = nullptr;

  Fixture(const QString& url, const QList<Profile>& profiles = {}, std::optional<qint64> interval = {},
          const AppSettings& settings = {}) {
    StoreDocument store;
    store.settings = settings;
    Subscription s = test::subscription(u"s1"_s, u"Моя"_s);
    s.url = url;
    s.updateInterval = interval;
    store.subscriptions << s;
    store.profiles = profiles;
    test::writeStore(world, store);
    notices = new QSignalSpy(&world.controller(), &AppController::notice);
  }
  ~Fixture() { delete notices; }

  AppController& controller() { return world.controller(); }
  const Subscription& subscription() { return *controller().subscriptionById(u"s1"_s); }

  // Runs a manual refresh, `meanwhile` once it is under way, and returns its notice.
  QPair<QString, bool> refresh(const std::function<void()>& meanwhile = {}) {
    const qsizetype before = notices->size();
    controller().updateSubscription(u"s1"_s);
    if (meanwhile)
      meanwhile();
    if (!QTest::qWaitFor([&] { return notices->size() > before; }, kWaitMs))
      return {};
    return {notices->last().at(0).toString(), notices->last().at(1).toBool()};
  }

  QStringList names() {
    QStringList list;
    for (const Profile& p : controller().profiles())
      list << p.name;
    return list;
  }
};

// Runs out the transfer timer of the one reply under `root` once its headers
// are in, instead of waiting the body out.
void runOutTransferTimer(const QObject& root, int intervalMs) {
  QNetworkReply* reply = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((reply = root.findChild<QNetworkReply*>()) &&
                               reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(),
                           kWaitMs);
  const QList<QTimer*> timers = reply->findChildren<QTimer*>();
  const auto transfer = std::find_if(timers.cbegin(), timers.cend(),
                                     [intervalMs](const QTimer* t) { return t->interval() == intervalMs; });
  QVERIFY2(transfer != timers.cend(), "the reply has no transfer timer of that length");
  (*transfer)->stop();
  QMetaObject::invokeMethod(*transfer, "timeout");
}

QStringList paths(const LocalHttpServer& server) {
  QStringList list;
  for (const LocalHttpServer::Request& r : server.requests())
    list << QString::fromLatin1(r.path);
  return list;
}

QList<Profile> bodyProfiles(const QByteArray& body) {
  return parseSubscriptionBody(QString::fromUtf8(body), u"s1"_s).profiles;
}

// Public hosts stand in through the running connection's local port: a
// relay that asks for the connection's login, sends every host to `site` and
// records the hosts asked for.
struct PublicHosts {
  std::unique_ptr<Socks5Relay> relay;

  PublicHosts(const LocalHttpServer& site, Fixture& f) {
    const QNetworkProxy login = testhooks::ControllerSteps::localProxy(f.controller(), 0);
    relay = login.user().isEmpty() ? std::make_unique<Socks5Relay>()
                                   : std::make_unique<Socks5Relay>(login.user(), login.password());
    relay->divertTo(site.port());
    testhooks::ControllerSteps::adoptServiceConnection(f.controller(),
                                                       QJsonObject{{u"profileId"_s, u"running"_s},
                                                                   {u"core"_s, u"xray"_s},
                                                                   {u"mode"_s, u"proxy"_s},
                                                                   {u"mixedPort"_s, relay->port()}});
  }
  // The subscription's hosts asked for; the running connection's own latency
  // check goes through the relay too.
  QStringList targets() const { return relay->targets().filter(u".example."_s); }
};

// The servers of manyLinks, as many as a body of at most 16 MiB holds.
QByteArray linksOf16MiB(qsizetype* count) {
  constexpr qsizetype kMax = 16 * 1024 * 1024;
  QByteArray body = manyLinks(10000).toUtf8();
  *count = 10000;
  body.reserve(kMax);
  for (;; ++*count) {
    const QByteArray line =
        "\ntrojan://pw@h" + QByteArray::number(*count) + ".example.com:443#S" + QByteArray::number(*count);
    if (body.size() + line.size() > kMax)
      return body;
    body += line;
  }
}

bool hasDeviceHeader(const LocalHttpServer::Request& request) {
  for (const char* name : {"x-hwid", "x-device-os", "x-ver-os", "x-device-model"}) {
    if (request.headers.contains(name))
      return true;
  }
  return false;
}

}  // namespace

class SubscriptionFetchTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void panelAddressFirstThenPlain() {
    LocalHttpServer server;
    server.serve(u"/sub/"_s, kLinks);
    Fixture f(server.url(u"/sub/"_s));
    QCOMPARE(f.refresh(), qMakePair(u"Подписка обновлена: серверов — 2"_s, false));
    QCOMPARE(paths(server), (QStringList{u"/sub/json"_s, u"/sub/"_s}));
    QCOMPARE(f.names(), (QStringList{u"A"_s, u"B"_s}));
    QVERIFY(f.subscription().updatedAt.has_value());
    QCOMPARE(server.requests().first().headers.value("accept"), "*/*");
    QVERIFY(!server.requests().first().headers.contains("x-hwid"));
  }

  // Only printable ASCII of the user's text leaves; nothing of it when none is left.
  void userAgentIsCleaned_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QByteArray>("sent");
    QTest::addRow("mixed") << u"Мой клиент/1.0\t"_s << QByteArray("/1.0");
    QTest::addRow("only Cyrillic") << u"Клиент"_s << QByteArray();
  }
  void userAgentIsCleaned() {
    QFETCH(QString, own);
    QFETCH(QByteArray, sent);
    LocalHttpServer server;
    server.serve(u"/s"_s, kLinks);
    AppSettings settings;
    settings.subUserAgent = own;
    Fixture f(server.url(u"/s?t=1"_s), {}, {}, settings);
    f.refresh();
    const QByteArray agent = server.requests().value(0).headers.value("user-agent");
    if (sent.isEmpty())
      QVERIFY2(!agent.contains("Клиент") && !agent.contains("?"), agent.constData());
    else
      QCOMPARE(agent, sent);
  }

  void panelAnswerWithLinksOnlyIsIgnored() {
    LocalHttpServer server;
    server.serve(u"/sub/json"_s, "trojan://pw@z.example.com:443#Z");
    server.serve(u"/sub"_s, kLinks);
    Fixture f(server.url(u"/sub"_s));
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
    QCOMPARE(f.names(), (QStringList{u"A"_s, u"B"_s}));
  }

  void panelConfigsArePreferred() {
    LocalHttpServer server;
    server.serve(u"/sub/json"_s, kPanel);
    server.serve(u"/sub"_s, kLinks);
    Fixture f(server.url(u"/sub"_s));
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 1"_s);
    QCOMPARE(paths(server), QStringList{u"/sub/json"_s});
  }

  // A passing failure of "/json" keeps the panel servers a subscription holds;
  // without them, it falls back to the plain address.
  void panelFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("holdsPanel");
    QTest::addColumn<QString>("text");
    QTest::addRow("503 with panel servers") << 503 << true << u"Сервер подписки ответил ошибкой 503"_s;
    QTest::addRow("429 with panel servers") << 429 << true << u"Сервер подписки ответил ошибкой 429"_s;
    QTest::addRow("404 with panel servers") << 404 << true << u"Подписка обновлена: серверов — 2"_s;
    QTest::addRow("503 with links") << 503 << false << u"Подписка обновлена: серверов — 2"_s;
  }
  void panelFailures() {
    QFETCH(int, status);
    QFETCH(bool, holdsPanel);
    QFETCH(QString, text);
    LocalHttpServer server;
    server.serve(u"/sub/json"_s, "busy", status);
    server.serve(u"/sub"_s, kLinks);
    const QList<Profile> held =
        holdsPanel ? bodyProfiles(kPanel) : bodyProfiles("trojan://pw@o.example.com:1#O");
    QVERIFY(!held.isEmpty());
    Fixture f(server.url(u"/sub"_s), held);
    const auto [notice, isError] = f.refresh();
    QCOMPARE(notice, text);
    if (isError) {
      QCOMPARE(f.controller().profiles(), held);
      QCOMPARE(f.subscription().lastError, text);
      QVERIFY(!f.subscription().updatedAt);
    }
  }

  void replyErrors_data() {
    QTest::addColumn<LocalHttpServer::Response>("response");
    QTest::addColumn<QString>("text");
    LocalHttpServer::Response limited;
    limited.headers = {{"x-hwid-max-devices-reached", "true"}};
    limited.body = kLinks;
    QTest::addRow("device limit with a valid body")
        << limited << u"Превышен лимит устройств для этой подписки"_s;
    limited.status = 403;
    QTest::addRow("device limit wins over status")
        << limited << u"Превышен лимит устройств для этой подписки"_s;
    LocalHttpServer::Response failed;
    failed.status = 500;
    failed.body = kLinks;
    QTest::addRow("status") << failed << u"Сервер подписки ответил ошибкой 500"_s;
    LocalHttpServer::Response empty;
    QTest::addRow("empty body") << empty << u"Пустой ответ"_s;
    LocalHttpServer::Response huge;
    huge.body = QByteArray(16 * 1024 * 1024 + 1, 'a');
    QTest::addRow("body past 16 MiB") << huge << kNoConnection;
    LocalHttpServer::Response stalled;
    stalled.body = kLinks;
    stalled.stall = true;
    QTest::addRow("stalled body, after 20 s") << stalled << kNoConnection;
  }
  void replyErrors() {
    QFETCH(LocalHttpServer::Response, response);
    QFETCH(QString, text);
    LocalHttpServer server;
    server.setResponse(u"/s"_s, response);
    const QList<Profile> held = bodyProfiles("trojan://pw@o.example.com:1#O");
    Fixture f(server.url(u"/s?t=1"_s), held);
    QSignalSpy logs(&f.controller(), &AppController::logAdded);
    const auto stalled = [&f] { runOutTransferTimer(f.controller(), 20000); };
    QCOMPARE(f.refresh(response.stall ? stalled : std::function<void()>()), qMakePair(text, true));
    QCOMPARE(f.controller().profiles(), held);
    QCOMPARE(f.subscription().lastError, text);
    QVERIFY(logs.last().at(0).toString().endsWith(u"Подписка «Моя»: "_s + text));
  }

  void exactly16MiBPasses() {
    LocalHttpServer server;
    QByteArray body = kLinks;
    body.append(QByteArray(16 * 1024 * 1024 - body.size(), '\n'));
    server.serve(u"/s"_s, body);
    Fixture f(server.url(u"/s?t=1"_s));
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
  }

  void metadataIsReplacedAndCleared() {
    LocalHttpServer server;
    LocalHttpServer::Response first;
    first.headers = {{"profile-update-interval", "6"},
                     {"profile-title", "Провайдер"},
                     {"subscription-userinfo", "upload=1; download=2; total=3; expire=4"}};
    first.body = kLinks;
    server.enqueue(u"/s"_s, first);
    server.serve(u"/s"_s, kLinks);
    Fixture f(server.url(u"/s?t=1"_s));
    f.refresh();
    QCOMPARE(f.subscription().updateInterval, 6);
    QCOMPARE(f.subscription().total, 3);
    QCOMPARE(f.subscription().name, u"Провайдер"_s);
    f.refresh();
    QVERIFY(!f.subscription().updateInterval);
    QVERIFY(!f.subscription().total);
    QVERIFY(!f.subscription().expire);
    QCOMPARE(f.subscription().name, u"Провайдер"_s);
  }

  // The name every dialog and balloon shows is the cut title.
  void longProviderTextsAreCut() {
    LocalHttpServer server;
    LocalHttpServer::Response response;
    response.headers = {{"profile-title", QByteArray(60 * 1024, 't')},
                        {"announce", QByteArray(60 * 1024, 'a')}};
    response.body = kLinks;
    server.setResponse(u"/s"_s, response);
    Fixture f(server.url(u"/s?t=1"_s));
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
    QCOMPARE(f.subscription().name, QString(80, u't'));
    QCOMPARE(f.subscription().announce, QString(1000, u'a'));
    QVERIFY(
        f.controller().logLines().last().contains(u"Подписка «"_s + QString(80, u't') + u"» обновлена"_s));
  }

  // A reply of any size keeps its first 10,000 servers, in body order.
  void first10000ServersKept() {
    LocalHttpServer server;
    server.serve(u"/s"_s, manyLinks(10001).toUtf8());
    Fixture f(server.url(u"/s?t=1"_s));
    QCOMPARE(
        f.refresh(),
        qMakePair(u"Подписка обновлена: добавлены только первые 10\u00A0000 серверов из 10001"_s, false));
    const QList<Profile>& profiles = f.controller().profiles();
    QCOMPARE(profiles.size(), 10000);
    QCOMPARE(profiles.first().name, u"S0"_s);
    QCOMPARE(profiles.last().name, u"S9999"_s);
    QVERIFY(f.controller().logLines().last().endsWith(
        u"Подписка «Моя»: в ответе серверов — 10001, оставлены первые 10000"_s));
  }

  // A body of any size costs about what 10,000 servers cost: it is taken in
  // pieces of at most a bound, each decoded as it comes, with the event loop
  // running between them; past the 10,000th server no link is read, only
  // counted, and the notice still counts them all.
  void hugeBodyIsTakenInPiecesAndCountedPastTheLimit_data() {
    QTest::addColumn<char>("lineEnd");
    QTest::addRow("line feeds") << '\n';
    QTest::addRow("carriage returns alone") << '\r';
  }
  void hugeBodyIsTakenInPiecesAndCountedPastTheLimit() {
    QFETCH(char, lineEnd);
    qsizetype links = 0;
    const QByteArray huge = linksOf16MiB(&links).replace('\n', lineEnd);
    LocalHttpServer server;
    server.serve(u"/s"_s, huge);
    Fixture f(server.url(u"/s?t=1"_s));
    int turns = 0;
    QTimer turn;
    turn.setObjectName(u"loopTurnCounter"_s);
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start();
    struct Piece {
      qsizetype taken;
      qsizetype waiting;
      int turnsBefore;
    };
    QList<Piece> pieces;
    testhooks::setReplyPieceObserver([&](qsizetype taken, qsizetype waiting) {
      if (taken > 0)
        pieces.append({taken, waiting, std::exchange(turns, 0)});
    });
    const qint64 parsedBefore = testhooks::linksParsed();
    const QPair<QString, bool> notice = f.refresh();
    testhooks::setReplyPieceObserver({});

    QCOMPARE(notice.first,
             u"Подписка обновлена: добавлены только первые 10\u00A0000 серверов из %1"_s.arg(links));
    QCOMPARE(testhooks::linksParsed() - parsedBefore, 10000);
    QCOMPARE(f.controller().profiles().size(), 10000);
    QCOMPARE(f.controller().profiles().last().name, u"S9999"_s);
    qsizetype taken = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      const Piece& piece = pieces.at(i);
      taken += piece.taken;
      // The last piece is what the reply still held as it ended, taken with it.
      if (i + 1 < pieces.size())
        QVERIFY2(piece.taken <= ReplyText::pieceBytes,
                 qPrintable(u"%1 bytes, piece %2 of %3"_s.arg(piece.taken).arg(i).arg(pieces.size())));
      // What waits is the start of one line, under 100 bytes here.
      QVERIFY2(piece.waiting < 100, qPrintable(QString::number(piece.waiting)));
      if (i > 0)
        QVERIFY2(piece.turnsBefore > 0, qPrintable(u"piece %1 of %2"_s.arg(i).arg(pieces.size())));
    }
    QCOMPARE(taken, huge.size());
    // Read only as the reply ends, the body would come in one piece that the
    // bounds above exempt as the last: its pieces must be about as many as
    // the bound allows.
    const qsizetype fewest = huge.size() / ReplyText::pieceBytes / 2;
    QVERIFY2(pieces.size() >= fewest, qPrintable(u"%1 pieces, at least %2"_s.arg(pieces.size()).arg(fewest)));
  }

  // The servers of one refresh share their equal TLS and transport settings.
  void equalPartsShared() {
    QByteArray body;
    for (const QByteArray host : {"a", "b", "c"})
      body +=
          "trojan://pw@" + host + ".example.com:443?sni=cdn.example.com&type=ws&path=%2Fws#" + host + "\n";
    LocalHttpServer server;
    server.serve(u"/s"_s, body);
    Fixture f(server.url(u"/s"_s));
    QVERIFY(!f.refresh().second);
    const QList<Profile>& profiles = f.controller().profiles();
    QCOMPARE(f.names(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(profiles.at(2).tls->sni, u"cdn.example.com"_s);
    QCOMPARE(profiles.at(2).transport->path, u"/ws"_s);
    for (const Profile& p : profiles) {
      QCOMPARE(&*p.tls, &*profiles.first().tls);
      QCOMPARE(&*p.transport, &*profiles.first().transport);
    }
  }

  // One deadline for the whole refresh, redirects and the "/json" attempt
  // included; it ends the refresh, and the next one runs.
  void deadlineEndsTheRefresh_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stalled");
    QTest::addColumn<QStringList>("asked");
    QTest::addRow("body that never ends") << u"/s?t=1"_s << u"/s"_s << QStringList{u"/s?t=1"_s};
    QTest::addRow("after a redirect") << u"/r?t=1"_s << u"/s"_s << QStringList{u"/r?t=1"_s, u"/s"_s};
    QTest::addRow("panel address") << u"/s"_s << u"/s/json"_s << QStringList{u"/s/json"_s};
  }
  void deadlineEndsTheRefresh() {
    QFETCH(QString, address);
    QFETCH(QString, stalled);
    QFETCH(QStringList, asked);
    LocalHttpServer server;
    server.redirect(u"/r"_s, u"/s"_s);
    server.serve(u"/s"_s, kLinks);
    LocalHttpServer::Response stall;
    stall.body = kLinks;
    stall.stall = true;
    server.setResponse(stalled, stall);
    Fixture f(server.url(address));

    f.controller().updateSubscription(u"s1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(paths(server).contains(asked.last()), kWaitMs);
    QVERIFY(f.notices->isEmpty());
    fireTimer(f.controller(), u"subscriptionDeadlineTimer"_s, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(f.notices->size(), 1, kWaitMs);
    QCOMPARE(f.notices->first(), (QVariantList{kNoConnection, true}));
    QCOMPARE(paths(server), asked);
    QCOMPARE(f.subscription().lastError, kNoConnection);

    server.serve(stalled, kLinks);
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
  }

  // Same-origin hops on a private host are followed one after another, up to
  // five in one request.
  void privateSameOriginRedirectsAreFollowed_data() {
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("followed");
    QTest::newRow("one") << 1 << true;
    QTest::newRow("two") << 2 << true;
    QTest::newRow("five") << 5 << true;
    QTest::newRow("six") << 6 << false;
  }

  void privateSameOriginRedirectsAreFollowed() {
    QFETCH(int, hops);
    QFETCH(bool, followed);
    LocalHttpServer server;
    QStringList expected{u"/s?t=1"_s};
    server.redirect(u"/s"_s, u"/m1"_s);
    for (int hop = 1; hop < hops; ++hop) {
      expected << u"/m%1"_s.arg(hop);
      server.redirect(u"/m%1"_s.arg(hop), u"/m%1"_s.arg(hop + 1));
    }
    expected << u"/m%1"_s.arg(hops);
    server.serve(u"/m%1"_s.arg(hops), kLinks);
    Fixture f(server.url(u"/s?t=1"_s));
    if (followed) {
      QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
      QCOMPARE(paths(server), expected);
    } else {
      QCOMPARE(f.refresh(), qMakePair(kNoConnection, true));
      QCOMPARE(paths(server), expected.mid(0, 6));
    }
  }

  // A public server may send the request on to another public host, as a new
  // request without device data; never into the local network.
  void publicRedirects_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("another public host") << u"http://mirror.example.net/x"_s << true
                                         << QStringList{u"sub.example.com:80"_s, u"mirror.example.net:80"_s};
    QTest::newRow("a private address")
        << u"http://192.168.1.1/x"_s << false << QStringList{u"sub.example.com:80"_s};
    QTest::newRow("a LAN name") << u"http://nas.local/x"_s << false << QStringList{u"sub.example.com:80"_s};
    QTest::newRow("localhost") << u"http://LocalHost./x"_s << false << QStringList{u"sub.example.com:80"_s};
  }

  void publicRedirects() {
    QFETCH(QString, target);
    QFETCH(bool, fetched);
    QFETCH(QStringList, hosts);
    LocalHttpServer site;
    site.redirect(u"/s"_s, target);
    site.serve(u"/x"_s, kLinks);
    Fixture f(u"http://sub.example.com/s?t=1"_s);
    PublicHosts hostsStandIn(site, f);
    QCOMPARE(f.controller().status(), ConnStatus::Connected);
    if (fetched)
      QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
    else
      QCOMPARE(f.refresh(), qMakePair(kNoConnection, true));
    QCOMPARE(hostsStandIn.targets(), hosts);
    for (const LocalHttpServer::Request& request : site.requests().mid(1))
      QVERIFY(!hasDeviceHeader(request));
  }

  // Each cross-origin hop is a new request; the fifth one ends the chain.
  void fiveCrossOriginHopsEndTheRequest() {
    LocalHttpServer site;
    for (int hop = 0; hop < 6; ++hop)
      site.redirect(u"/h%1"_s.arg(hop), u"http://h%1.example.net/h%1"_s.arg(hop + 1));
    site.serve(u"/h6"_s, kLinks);
    Fixture f(u"http://h0.example.net/h0?t=1"_s);
    PublicHosts hostsStandIn(site, f);
    QCOMPARE(f.controller().status(), ConnStatus::Connected);
    QCOMPARE(f.refresh(), qMakePair(kNoConnection, true));
    QCOMPARE(hostsStandIn.targets().size(), 5);
    QCOMPARE(hostsStandIn.targets().last(), u"h4.example.net:80"_s);
  }

  void privateRedirectElsewhereIsRefused() {
    LocalHttpServer server;
    LocalHttpServer other;
    other.serve(u"/x"_s, kLinks);
    server.redirect(u"/s"_s, other.url(u"/x"_s));
    Fixture f(server.url(u"/s?t=1"_s));
    QCOMPARE(f.refresh(), qMakePair(kNoConnection, true));
    QVERIFY(other.requests().isEmpty());
  }

  void oneRefreshInFlight() {
    LocalHttpServer server;
    LocalHttpServer::Response slow;
    slow.body = kLinks;
    slow.delayMs = 300;
    server.setResponse(u"/s"_s, slow);
    Fixture f(server.url(u"/s?t=1"_s));
    f.controller().updateSubscription(u"s1"_s);
    f.controller().updateSubscription(u"s1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.notices->size(), 1, kWaitMs);
    QCOMPARE(server.requests().size(), 1);
  }

  void backgroundFailureIsQuiet() {
    LocalHttpServer server;
    server.serve(u"/s"_s, "", 500);
    Fixture f(server.url(u"/s?t=1"_s));
    QSignalSpy changed(&f.controller(), &AppController::subscriptionsChanged);
    testhooks::ControllerSteps::checkSubscriptionsDue(f.controller());
    QVERIFY(changed.wait(kWaitMs));
    QCOMPARE(f.subscription().lastError, u"Сервер подписки ответил ошибкой 500"_s);
    QVERIFY(f.notices->isEmpty());
  }

  // A subscription never refreshed is due at once, quietly.
  void dueCheckTimers_data() {
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("intervalMs");
    QTest::addRow("5 s after start") << u"firstSubscriptionCheckTimer"_s << 5000;
    QTest::addRow("every 10 minutes") << u"subscriptionTimer"_s << 600000;
  }
  void dueCheckTimers() {
    QFETCH(QString, timer);
    QFETCH(int, intervalMs);
    LocalHttpServer server;
    server.serve(u"/s"_s, kLinks);
    Fixture f(server.url(u"/s?t=1"_s));
    QSignalSpy changed(&f.controller(), &AppController::subscriptionsChanged);
    fireTimer(f.controller(), timer, intervalMs);
    QVERIFY(changed.wait(kWaitMs));
    QCOMPARE(f.names(), (QStringList{u"A"_s, u"B"_s}));
    QVERIFY(f.notices->isEmpty());
  }

  // A provider interval of 0 wins over the user's hours: never on schedule.
  void providerIntervalZeroIsNeverDue() {
    LocalHttpServer server;
    server.serve(u"/s"_s, kLinks);
    Fixture f(server.url(u"/s?t=1"_s), {}, 0);
    testhooks::ControllerSteps::checkSubscriptionsDue(f.controller());
    // A refresh in flight would block the manual one, which alone gives a notice.
    QCOMPARE(f.refresh().first, u"Подписка обновлена: серверов — 2"_s);
    QCOMPARE(server.requests().size(), 1);
  }

  void noSubscriptions() {
    ControllerWorld world;
    QSignalSpy notices(&world.controller(), &AppController::notice);
    world.controller().updateAllSubscriptions();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().at(0).toString(), u"Подписок пока нет"_s);
  }
};

DAVAD_TEST_MAIN(SubscriptionFetchTest)
#include "tst_subscriptionfetch.moc"
