#include "app/subscriptionrequest.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(davad::RedirectVerdict)

class SubscriptionRequestTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void redirects_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<RedirectVerdict>("verdict");
    const auto follow = RedirectVerdict::Follow;
    const auto refuse = RedirectVerdict::Refuse;
    const auto reissue = RedirectVerdict::Reissue;
    QTest::addRow("same public origin")
        << u"https://a.example.com/s"_s << u"https://A.example.com/t"_s << follow;
    QTest::addRow("other public host")
        << u"https://a.example.com/s"_s << u"https://b.example.com/t"_s << reissue;
    QTest::addRow("other public port")
        << u"https://a.example.com/s"_s << u"https://a.example.com:8443/t"_s << reissue;
    QTest::addRow("https to http, same host")
        << u"https://a.example.com/s"_s << u"http://a.example.com/s"_s << refuse;
    QTest::addRow("HTTPS to http, other host")
        << u"HTTPS://a.example.com/s"_s << u"http://b.example.com/"_s << refuse;
    QTest::addRow("http to https") << u"http://a.example.com/s"_s << u"https://b.example.com/"_s << reissue;
    QTest::addRow("ftp") << u"https://a.example.com/s"_s << u"ftp://a.example.com/s"_s << refuse;
    QTest::addRow("public to 192.168") << u"https://a.example.com/s"_s << u"https://192.168.1.1/"_s << refuse;
    QTest::addRow("public to localhost") << u"https://a.example.com/s"_s << u"https://localhost/"_s << refuse;
    QTest::addRow("public to LocalHost.")
        << u"https://a.example.com/s"_s << u"https://LocalHost./"_s << refuse;
    QTest::addRow("public to dotless name") << u"http://a.example.com/s"_s << u"http://router/"_s << refuse;
    QTest::addRow("public to .local") << u"http://a.example.com/s"_s << u"http://nas.local/"_s << refuse;
    QTest::addRow("private same origin")
        << u"http://10.0.0.1:8080/s"_s << u"http://10.0.0.1:8080/t"_s << follow;
    QTest::addRow("private other port")
        << u"http://10.0.0.1:8080/s"_s << u"http://10.0.0.1:8081/t"_s << refuse;
    QTest::addRow("private other host") << u"http://10.0.0.1/s"_s << u"http://10.0.0.2/s"_s << refuse;
    QTest::addRow("private to public") << u"http://10.0.0.1/s"_s << u"https://b.example.com/"_s << reissue;
  }
  void redirects() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(RedirectVerdict, verdict);
    QCOMPARE(vetRedirect(QUrl(from), QUrl(to)), verdict);
  }

  void redirectLimits() {
    const QList<int> limits{redirectLimit(0), redirectLimit(1), redirectLimit(2),
                            redirectLimit(3), redirectLimit(4), redirectLimit(7)};
    QCOMPARE(limits, (QList<int>{5, 4, 3, 2, 1, 1}));
  }

  void headerValues() {
    QCOMPARE(cleanHeaderValue(u" Клиент/1.0 (Linux) "_s), u"/1.0 (Linux)"_s);
    QCOMPARE(cleanHeaderValue(u"Клиент"_s), QString());
    QCOMPARE(cleanHeaderValue(u"a\tb\u007f"_s), u"ab"_s);
  }

  void panelUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("panel");
    QTest::addRow("path") << u"https://h.example/sub"_s << u"https://h.example/sub/json"_s;
    QTest::addRow("trailing slashes") << u"https://h.example/sub//"_s << u"https://h.example/sub/json"_s;
    QTest::addRow("port kept") << u"http://127.0.0.1:81/a/b"_s << u"http://127.0.0.1:81/a/b/json"_s;
    QTest::addRow("ends in /json") << u"https://h.example/sub/json"_s << QString();
    QTest::addRow("root") << u"https://h.example/"_s << QString();
    QTest::addRow("no path") << u"https://h.example"_s << QString();
    QTest::addRow("query") << u"https://h.example/sub?token=1"_s << QString();
    QTest::addRow("empty query") << u"https://h.example/sub?"_s << QString();
  }
  void panelUrls() {
    QFETCH(QString, url);
    QFETCH(QString, panel);
    QCOMPARE(panelUrl(QUrl(url)).toString(), panel);
  }
};

DAVAD_TEST_MAIN(SubscriptionRequestTest)
#include "tst_subscriptionrequest.moc"
