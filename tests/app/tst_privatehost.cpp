#include "app/dnsrefusal.h"
#include "app/privatehost.h"
#include "import/netpolicy.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class PrivateHostTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void classify_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("isPrivate");
    QTest::addRow("this network") << u"0.1.2.3"_s << true;
    QTest::addRow("carrier NAT low") << u"100.64.0.1"_s << true;
    QTest::addRow("carrier NAT high") << u"100.127.255.255"_s << true;
    QTest::addRow("past carrier NAT") << u"100.128.0.1"_s << false;
    QTest::addRow("10/8") << u"10.0.0.1"_s << true;
    QTest::addRow("192.168/16") << u"192.168.1.1"_s << true;
    QTest::addRow("172.16/12") << u"172.16.0.1"_s << true;
    QTest::addRow("172.32 is public") << u"172.32.0.1"_s << false;
    QTest::addRow("loopback v4") << u"127.0.0.1"_s << true;
    QTest::addRow("loopback, short form") << u"127.1"_s << true;
    QTest::addRow("loopback as one number") << u"2130706433"_s << true;
    QTest::addRow("link-local v4") << u"169.254.1.1"_s << true;
    QTest::addRow("multicast v4") << u"224.0.0.1"_s << true;
    QTest::addRow("broadcast") << u"255.255.255.255"_s << true;
    QTest::addRow("public v4") << u"8.8.8.8"_s << false;
    QTest::addRow("loopback v6") << u"::1"_s << true;
    QTest::addRow("unspecified v6") << u"::"_s << true;
    QTest::addRow("link-local v6") << u"fe80::1"_s << true;
    QTest::addRow("unique local v6") << u"fd00::1"_s << true;
    QTest::addRow("mapped private v4") << u"::ffff:10.0.0.1"_s << true;
    QTest::addRow("mapped public v4") << u"::ffff:8.8.8.8"_s << false;
    QTest::addRow("public v6") << u"2001:4860:4860::8888"_s << false;
    QTest::addRow("empty") << QString() << true;
    QTest::addRow("only dots") << u".."_s << true;
    QTest::addRow("below localhost") << u"foo.localhost"_s << true;
    QTest::addRow("capitals and trailing dot") << u"LocalHost."_s << true;
    QTest::addRow("public name") << u"sub.example.com"_s << false;
    QTest::addRow("public name, trailing dot") << u"Sub.Example.COM."_s << false;
    // Names a public server must not send the client to.
    QTest::addRow("dotless") << u"router"_s << true;
    QTest::addRow("mDNS") << u"nas.local"_s << true;
    QTest::addRow("lan") << u"printer.lan"_s << true;
    QTest::addRow("home") << u"box.home"_s << true;
    QTest::addRow("internal") << u"git.internal"_s << true;
    QTest::addRow("intranet") << u"wiki.intranet"_s << true;
    QTest::addRow("corp") << u"files.corp"_s << true;
    QTest::addRow("home.arpa") << u"x.home.arpa"_s << true;
    QTest::addRow("suffix only at a dot boundary") << u"mylocal.example.com"_s << false;
    QTest::addRow("local as a middle label") << u"local.example.com"_s << false;
    // Wrapped, reserved and loopback forms a public server could still point at.
    QTest::addRow("IPv4-compatible loopback") << u"::127.0.0.1"_s << true;
    QTest::addRow("IPv4-compatible public") << u"::8.8.8.8"_s << false;
    QTest::addRow("NAT64 loopback") << u"64:ff9b::7f00:1"_s << true;
    QTest::addRow("NAT64 private") << u"64:ff9b::c0a8:101"_s << true;
    QTest::addRow("6to4 loopback") << u"2002:7f00:1::"_s << true;
    QTest::addRow("6to4 private") << u"2002:c0a8:101::1"_s << true;
    QTest::addRow("6to4 public") << u"2002:808:808::1"_s << false;
    QTest::addRow("benchmarking low") << u"198.18.0.1"_s << true;
    QTest::addRow("benchmarking high") << u"198.19.255.255"_s << true;
    QTest::addRow("past benchmarking") << u"198.20.0.1"_s << false;
    QTest::addRow("reserved") << u"240.0.0.1"_s << true;
    QTest::addRow("mapped reserved") << u"::ffff:240.0.0.1"_s << true;
    QTest::addRow("hosts-file loopback") << u"localhost.localdomain"_s << true;
    QTest::addRow("hosts-file loopback, capitals and dot") << u"LocalHost.LocalDomain."_s << true;
    QTest::addRow("ends in localhost") << u"a.evillocalhost"_s << true;
    QTest::addRow("ends in localhost, capitals and dot") << u"a.EvilLocalhost."_s << true;
  }
  void classify() {
    QFETCH(QString, host);
    QFETCH(bool, isPrivate);
    QCOMPARE(isPrivateOrLoopbackHost(host), isPrivate);
  }

  // Special-purpose and wrapped forms a hostile server may name, judged alike
  // by the redirect rule and by the sanitiser's rule for encrypted DNS servers.
  void specialPurposeHosts_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("isPrivate");
    QTest::addRow("local-use NAT64 loopback") << u"64:ff9b:1::7f00:1"_s << true;
    QTest::addRow("local-use NAT64 private") << u"64:ff9b:1::c0a8:101"_s << true;
    QTest::addRow("local-use NAT64 public") << u"64:ff9b:1::808:808"_s << true;
    QTest::addRow("IPv4-translated loopback") << u"::ffff:0:7f00:1"_s << true;
    QTest::addRow("IPv4-translated private") << u"::ffff:0:a00:1"_s << true;
    QTest::addRow("IPv4-translated public") << u"::ffff:0:808:808"_s << false;
    QTest::addRow("protocol assignments") << u"192.0.0.8"_s << true;
    QTest::addRow("past protocol assignments") << u"192.0.1.8"_s << false;
    QTest::addRow("discard-only") << u"100::1"_s << true;
    QTest::addRow("past discard-only") << u"100:0:0:1::1"_s << false;
    QTest::addRow("hosts-file IPv6 loopback") << u"localhost6.localdomain6"_s << true;
    QTest::addRow("hosts-file IPv6 loopback, capitals and dot") << u"LocalHost6.LocalDomain6."_s << true;
    QTest::addRow("below localdomain6") << u"box.localdomain6"_s << true;
  }
  void specialPurposeHosts() {
    QFETCH(QString, host);
    QFETCH(bool, isPrivate);
    QCOMPARE(isPrivateOrLoopbackHost(host), isPrivate);
    QUrl server(u"https://x/dns-query"_s);
    server.setHost(host);
    AppSettings settings;
    settings.dnsRemote = server.toString();
    QCOMPARE(dnsRefusal(settings, QString()).has_value(), isPrivate);
  }

  // No host that may not learn the device identity may be a redirect target.
  void atLeastAsStrictAsTheDevicePolicy_data() {
    QTest::addColumn<QString>("host");
    for (const QString& host :
         {u"64:ff9b::808:808"_s, u"ff02::1"_s, u"fec0::1"_s, u"0.0.0.0"_s, u"100.64.0.1"_s, u"10.1.2.3"_s,
          u"::1"_s, u"nas.local"_s, u"x.home.arpa"_s, u"router"_s})
      QTest::addRow("%s", qPrintable(host)) << host;
  }
  void atLeastAsStrictAsTheDevicePolicy() {
    QFETCH(QString, host);
    QUrl url(u"https://x/"_s);
    url.setHost(host);
    QVERIFY(!netpolicy::mayReceiveHwid(url));
    QVERIFY(isPrivateOrLoopbackHost(url.host(QUrl::FullyDecoded)));
  }
};

DAVAD_TEST_MAIN(PrivateHostTest)
#include "tst_privatehost.moc"
