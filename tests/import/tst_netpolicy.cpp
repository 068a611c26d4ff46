#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class NetPolicy : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { netpolicy::testhooks::resetTrustedDomains(); }

  void strictHttpsHost_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addRow("host and path") << u"https://sub.example.com/path/x"_s << u"sub.example.com"_s;
    QTest::addRow("capitals") << u"HTTPS://Sub.EXAMPLE.com/x"_s << u"sub.example.com"_s;
    QTest::addRow("no path") << u"https://example.com"_s << u"example.com"_s;
    QTest::addRow("query right after host") << u"https://example.com?x=1"_s << u"example.com"_s;
    QTest::addRow("fragment right after host") << u"https://example.com#top"_s << u"example.com"_s;
    QTest::addRow("port 443") << u"https://example.com:443/"_s << u"example.com"_s;
    QTest::addRow("port 65535") << u"https://example.com:65535/"_s << u"example.com"_s;
    QTest::addRow("dotted ipv4 as a name") << u"https://1.2.3.4/"_s << u"1.2.3.4"_s;
    QTest::addRow("port 0") << u"https://example.com:0/"_s << QString();
    QTest::addRow("port 65536") << u"https://example.com:65536/"_s << QString();
    QTest::addRow("six-digit port") << u"https://example.com:000443/"_s << QString();
    QTest::addRow("empty port") << u"https://example.com:/"_s << QString();
    QTest::addRow("signed port") << u"https://example.com:+443/"_s << QString();
    QTest::addRow("two colons") << u"https://example.com:1:2/"_s << QString();
    QTest::addRow("user info") << u"https://user@example.com/"_s << QString();
    QTest::addRow("http") << u"http://example.com/"_s << QString();
    QTest::addRow("one slash") << u"https:/example.com/"_s << QString();
    QTest::addRow("blank") << u"https://example.com/a b"_s << QString();
    QTest::addRow("leading blank") << u" https://example.com/"_s << QString();
    QTest::addRow("backslash in path") << u"https://example.com\\x"_s << QString();
    QTest::addRow("backslash as separator") << u"https://example.com\\@evil.com/"_s << QString();
    QTest::addRow("control character") << u"https://example.com/\t"_s << QString();
    QTest::addRow("non-ascii") << u"https://пример.рф/"_s << QString();
    QTest::addRow("underscore") << u"https://a_b.example.com/"_s << QString();
    QTest::addRow("leading dot") << u"https://.example.com/"_s << QString();
    QTest::addRow("trailing dot") << u"https://example.com./"_s << QString();
    QTest::addRow("double dot") << u"https://example..com/"_s << QString();
    QTest::addRow("bracketed ipv6") << u"https://[::1]/"_s << QString();
    QTest::addRow("percent in host") << u"https://ex%61mple.com/"_s << QString();
    QTest::addRow("empty authority") << u"https:///x"_s << QString();
    QTest::addRow("empty") << QString() << QString();
  }
  void strictHttpsHost() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(netpolicy::strictHttpsHost(url), host);
  }

  void trustedHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trusted");
    QTest::addRow("the site") << netpolicy::kSiteDomain << true;
    QTest::addRow("subdomain") << u"x.davad.example"_s << true;
    QTest::addRow("deeper subdomain") << u"a.b.davad.example"_s << true;
    QTest::addRow("capitals") << u"CDN.Davad.Example"_s << true;
    QTest::addRow("same letters, no dot") << u"evildavad.example"_s << false;
    QTest::addRow("site as a prefix") << u"davad.example.evil"_s << false;
    QTest::addRow("parent domain") << u"example"_s << false;
    QTest::addRow("empty") << QString() << false;
  }
  void trustedHost() {
    QFETCH(QString, host);
    QFETCH(bool, trusted);
    QCOMPARE(netpolicy::isTrustedHost(host), trusted);
  }

  void trustedSubscriptionUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::addRow("https with path and query") << u"https://sub.davad.example/s/abc?fmt=raw"_s << true;
    QTest::addRow("plain http") << u"http://davad.example/s/abc"_s << false;
    QTest::addRow("user info pointing elsewhere") << u"https://davad.example@evil.com/"_s << false;
    QTest::addRow("lookalike") << u"https://evildavad.example/"_s << false;
    QTest::addRow("other site") << u"https://example.com/"_s << false;
  }
  void trustedSubscriptionUrl() {
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    QCOMPARE(netpolicy::isTrustedSubscriptionUrl(url), trusted);
  }

  void trustedDomainsCanBeRedirected() {
    netpolicy::testhooks::setTrustedDomains({u"test.invalid"_s});
    QVERIFY(netpolicy::isTrustedSubscriptionUrl(u"https://a.test.invalid/s"_s));
    QVERIFY(!netpolicy::isTrustedSubscriptionUrl(u"https://davad.example/s"_s));
    netpolicy::testhooks::resetTrustedDomains();
    QVERIFY(netpolicy::isTrustedSubscriptionUrl(u"https://davad.example/s"_s));
  }

  void deviceHeader_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device");
    QTest::addRow("hwid in capitals") << u"X-HWID"_s << true;
    QTest::addRow("device os") << u"x-device-os"_s << true;
    QTest::addRow("device model") << u"x-device-model"_s << true;
    QTest::addRow("os version, mixed case") << u"X-Ver-Os"_s << true;
    QTest::addRow("user agent") << u"User-Agent"_s << false;
    QTest::addRow("accept") << u"Accept"_s << false;
    QTest::addRow("hwid with a digit") << u"x-hwid2"_s << false;
    QTest::addRow("device prefix only in part") << u"x-device"_s << false;
  }
  void deviceHeader() {
    QFETCH(QString, name);
    QFETCH(bool, device);
    QCOMPARE(netpolicy::isDeviceHeader(name), device);
  }

  void mayReceiveHwid_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("public name") << u"https://sub.example.com/s"_s << true;
    QTest::addRow("public name, trailing dot") << u"https://sub.example.com./s"_s << true;
    QTest::addRow("scheme in capitals") << u"HTTPS://example.com/"_s << true;
    QTest::addRow("public ipv4") << u"https://8.8.8.8/"_s << true;
    QTest::addRow("global ipv6") << u"https://[2606:4700::1111]/"_s << true;
    QTest::addRow("mapped public ipv4") << u"https://[::ffff:8.8.8.8]/"_s << true;
    QTest::addRow("plain http") << u"http://example.com"_s << false;
    QTest::addRow("not a url") << u"https://exa mple.com/"_s << false;
    QTest::addRow("localhost") << u"https://localhost"_s << false;
    QTest::addRow("localhost, trailing dot") << u"https://localhost./"_s << false;
    QTest::addRow("single label") << u"https://printer/"_s << false;
    QTest::addRow("under lan") << u"https://printer.lan"_s << false;
    QTest::addRow("under lan, trailing dots") << u"https://printer.lan../"_s << false;
    QTest::addRow("under local") << u"https://nas.local/"_s << false;
    QTest::addRow("under home.arpa") << u"https://router.home.arpa/"_s << false;
    QTest::addRow("under corp") << u"https://git.corp/"_s << false;
    QTest::addRow("local name in capitals") << u"https://NAS.Internal/"_s << false;
    QTest::addRow("lookalike of a local name") << u"https://mylan.example/"_s << true;
    QTest::addRow("short ipv4 form") << u"https://10.1/"_s << false;
    QTest::addRow("hexadecimal loopback") << u"https://0x7f000001/"_s << false;
    QTest::addRow("private 10") << u"https://10.0.0.1/"_s << false;
    QTest::addRow("private 10, trailing dot") << u"https://10.0.0.1./"_s << false;
    QTest::addRow("private 172.16") << u"https://172.16.5.4/"_s << false;
    QTest::addRow("private 192.168") << u"https://192.168.0.1/"_s << false;
    QTest::addRow("loopback") << u"https://127.0.0.1/"_s << false;
    QTest::addRow("link-local ipv4") << u"https://169.254.1.1/"_s << false;
    QTest::addRow("carrier-grade nat") << u"https://100.64.1.1/"_s << false;
    QTest::addRow("carrier-grade nat, top") << u"https://100.127.255.255/"_s << false;
    QTest::addRow("beside carrier-grade nat") << u"https://100.128.0.1/"_s << true;
    QTest::addRow("broadcast") << u"https://255.255.255.255/"_s << false;
    QTest::addRow("zero prefix") << u"https://0.1.2.3/"_s << false;
    QTest::addRow("multicast ipv4") << u"https://224.0.0.1/"_s << false;
    QTest::addRow("mapped private ipv4") << u"https://[::ffff:192.168.1.1]/"_s << false;
    QTest::addRow("mapped loopback") << u"https://[::ffff:127.0.0.1]/"_s << false;
    QTest::addRow("mapped carrier-grade nat") << u"https://[::ffff:100.64.0.1]/"_s << false;
    QTest::addRow("nat64") << u"https://[64:ff9b::808:808]/"_s << false;
    QTest::addRow("ipv6 loopback") << u"https://[::1]/"_s << false;
    QTest::addRow("ipv6 unspecified") << u"https://[::]/"_s << false;
    QTest::addRow("ipv6 link-local") << u"https://[fe80::1]/"_s << false;
    QTest::addRow("ipv6 link-local with zone") << u"https://[fe80::1%25eth0]/"_s << false;
    QTest::addRow("ipv6 site-local") << u"https://[fec0::1]/"_s << false;
    QTest::addRow("ipv6 unique local") << u"https://[fd00::1]/"_s << false;
    QTest::addRow("ipv6 multicast") << u"https://[ff02::1]/"_s << false;
  }
  void mayReceiveHwid() {
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(netpolicy::mayReceiveHwid(QUrl(url)), allowed);
  }
};

DAVAD_TEST_MAIN(NetPolicy)
#include "tst_netpolicy.moc"
