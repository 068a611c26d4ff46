#include "app/privatehost.h"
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
  }
  void classify() {
    QFETCH(QString, host);
    QFETCH(bool, isPrivate);
    QCOMPARE(isPrivateOrLoopbackHost(host), isPrivate);
  }
};

DAVAD_TEST_MAIN(PrivateHostTest)
#include "tst_privatehost.moc"
