#include "generate204server.h"
#include "localhttpserver.h"
#include "socks5relay.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <memory>

using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

struct Fetched {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  QHash<QByteArray, QByteArray> headers;
};

Fetched fetch(QNetworkAccessManager& network, QNetworkRequest request, bool head = false) {
  std::unique_ptr<QNetworkReply> reply(head ? network.head(request) : network.get(request));
  QSignalSpy finished(reply.get(), &QNetworkReply::finished);
  if (!reply->isFinished() && !finished.wait(10000))
    qWarning("no reply for %s", qPrintable(request.url().toString()));
  Fetched result;
  result.error = reply->error();
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs())
    result.headers.insert(name.toLower(), value);
  return result;
}

Fetched fetch(QNetworkAccessManager& network, const QString& url, bool head = false) {
  return fetch(network, QNetworkRequest(QUrl(url)), head);
}

QNetworkProxy socks(quint16 port, const QString& user = {}, const QString& password = {}) {
  return QNetworkProxy(QNetworkProxy::Socks5Proxy, u"127.0.0.1"_s, port, user, password);
}

}  // namespace

class TestServersTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { m_network.setProxy(QNetworkProxy::NoProxy); }

  void httpRoutes() {
    LocalHttpServer server;
    QVERIFY(server.isListening());
    LocalHttpServer::Response response;
    response.status = 200;
    response.headers = {{"profile-update-interval", "6"}, {"subscription-userinfo", "upload=1"}};
    response.body = "trojan://pw@h:443#A";
    server.setResponse(u"/sub"_s, response);
    server.serve(u"/down"_s, "busy", 503);

    QNetworkRequest request(QUrl(server.url(u"/sub?token=1"_s)));
    request.setRawHeader("x-hwid", "abc");
    const Fetched sub = fetch(m_network, request);
    QCOMPARE(sub.status, 200);
    QCOMPARE(sub.body, response.body);
    QCOMPARE(sub.header("Profile-Update-Interval"), "6");
    QCOMPARE(fetch(m_network, server.url(u"/down"_s)).status, 503);
    QCOMPARE(fetch(m_network, server.url(u"/nothing"_s)).status, 404);

    const QList<LocalHttpServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).method, "GET");
    QCOMPARE(requests.at(0).path, "/sub?token=1");
    QCOMPARE(requests.at(0).headers.value("x-hwid"), "abc");
  }

  void queuedRepliesComeFirstOnce() {
    LocalHttpServer server;
    server.serve(u"/sub"_s, "steady");
    LocalHttpServer::Response once;
    once.status = 429;
    server.enqueue(u"/sub"_s, once);
    QCOMPARE(fetch(m_network, server.url(u"/sub"_s)).status, 429);
    QCOMPARE(fetch(m_network, server.url(u"/sub"_s)).body, "steady");
  }

  void redirectToAnotherServer() {
    LocalHttpServer first;
    LocalHttpServer second;
    second.serve(u"/final"_s, "moved here");
    first.redirect(u"/sub"_s, second.url(u"/final"_s, u"localhost"_s), 301);
    const Fetched result = fetch(m_network, first.url(u"/sub"_s));
    QCOMPARE(result.body, "moved here");
    QCOMPARE(first.requests().size(), 1);
    QCOMPARE(second.requests().size(), 1);
  }

  void largeBodyArrivesWhole() {
    LocalHttpServer server;
    const QByteArray body(16 * 1024 * 1024 + 1, 'v');
    server.serve(u"/big"_s, body);
    const Fetched result = fetch(m_network, server.url(u"/big"_s));
    QCOMPARE(result.error, QNetworkReply::NoError);
    QCOMPARE(result.body.size(), body.size());
  }

  void stalledBodySendsHeadersOnly() {
    LocalHttpServer server;
    LocalHttpServer::Response stalled;
    stalled.body = "never sent";
    stalled.stall = true;
    server.setResponse(u"/stall"_s, stalled);
    QNetworkRequest request(QUrl(server.url(u"/stall"_s)));
    request.setTransferTimeout(300);
    const Fetched result = fetch(m_network, request);
    QCOMPARE(result.status, 200);
    QVERIFY(result.error != QNetworkReply::NoError);
    QVERIFY(result.body.isEmpty());
  }

  void generate204Script() {
    Generate204Server server;
    QVERIFY(server.checkUrl().endsWith(u"/generate_204"_s));
    server.enqueueDelay(150);
    server.enqueueFailure();

    QElapsedTimer clock;
    clock.start();
    const Fetched delayed = fetch(m_network, server.checkUrl(), true);
    QCOMPARE(delayed.status, 204);
    QVERIFY(clock.elapsed() >= 150);

    QCOMPARE(fetch(m_network, server.checkUrl(), true).status, 503);
    QCOMPARE(fetch(m_network, server.checkUrl(), true).status, 204);
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.requests().at(0).method, "HEAD");
  }

  void socksWithoutLogin() {
    LocalHttpServer site;
    site.serve(u"/sub"_s, "through the relay");
    Socks5Relay relay;
    QVERIFY(relay.isListening());
    m_network.setProxy(socks(relay.port()));
    QCOMPARE(fetch(m_network, site.url(u"/sub"_s)).body, "through the relay");
    QCOMPARE(relay.targets(), QStringList{u"127.0.0.1:%1"_s.arg(site.port())});
  }

  void socksLogin_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("right login") << u"secret"_s << true;
    QTest::addRow("wrong password") << u"guess"_s << false;
  }
  void socksLogin() {
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    LocalHttpServer site;
    site.serve(u"/sub"_s, "ok");
    Socks5Relay relay(u"davad"_s, u"secret"_s);
    m_network.setProxy(socks(relay.port(), u"davad"_s, password));
    const Fetched result = fetch(m_network, site.url(u"/sub"_s));
    QCOMPARE(result.error == QNetworkReply::NoError, accepted);
    QCOMPARE(site.requests().size(), accepted ? 1 : 0);
    QCOMPARE(relay.refusedLogins().isEmpty(), accepted);
  }

  void socksDivertsNamedHosts() {
    LocalHttpServer site;
    site.serve(u"/sub"_s, "stand-in");
    Socks5Relay relay;
    relay.divertTo(site.port());
    m_network.setProxy(socks(relay.port()));
    QCOMPARE(fetch(m_network, u"http://sub.example.com:8080/sub"_s).body, "stand-in");
    QCOMPARE(relay.targets(), QStringList{u"sub.example.com:8080"_s});
    QCOMPARE(site.requests().at(0).headers.value("host"), "sub.example.com:8080");
  }

 private:
  QNetworkAccessManager m_network;
};

DAVAD_TEST_MAIN(TestServersTest)
#include "tst_testservers.moc"
