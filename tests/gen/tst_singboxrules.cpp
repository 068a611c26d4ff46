#include "gen/singbox_rules.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonDocument>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

using OptString = std::optional<QString>;
Q_DECLARE_METATYPE(OptString)

class SingboxRules : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void dns_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<OptString>("detour");
    QTest::addColumn<QByteArray>("server");
    const OptString proxy = u"proxy"_s;
    QTest::addRow("empty") << u""_s << proxy << QByteArray(R"({"type":"local","tag":"t"})");
    QTest::addRow("blank") << u"  \t "_s << proxy << QByteArray(R"({"type":"local","tag":"t"})");
    QTest::addRow("local") << u"local"_s << proxy << QByteArray(R"({"type":"local","tag":"t"})");
    QTest::addRow("localhost") << u" localhost "_s << OptString()
                               << QByteArray(R"({"type":"local","tag":"t"})");
    QTest::addRow("Local is a name") << u"Local"_s << OptString()
                                     << QByteArray(R"({"type":"udp","tag":"t","server":"Local"})");
    QTest::addRow("ipv4") << u"192.0.2.53"_s << OptString()
                          << QByteArray(R"({"type":"udp","tag":"t","server":"192.0.2.53"})");
    QTest::addRow("ipv4 port") << u"192.0.2.53:5353"_s << proxy
                               << QByteArray(R"({"type":"udp","tag":"t","server":"192.0.2.53",
                                                 "server_port":5353,"detour":"proxy"})");
    QTest::addRow("https default path")
        << u"HTTPS://dns.host.example/dns-query"_s << proxy << QByteArray(R"({"type":"https","tag":"t",
                                                          "server":"dns.host.example","detour":"proxy"})");
    QTest::addRow("https own path") << u"https://dns.host.example:8443/custom-query"_s << OptString()
                                    << QByteArray(R"({"type":"https","tag":"t","server":"dns.host.example",
                                                      "server_port":8443,"path":"/custom-query"})");
    QTest::addRow("h3 path with query") << u"h3://192.0.2.1/dns-query?x=1"_s << OptString()
                                        << QByteArray(R"({"type":"h3","tag":"t","server":"192.0.2.1",
                                                          "path":"/dns-query?x=1"})");
    QTest::addRow("https root path") << u"https://dns.example/"_s << OptString()
                                     << QByteArray(R"({"type":"https","tag":"t","server":"dns.example",
                                                       "path":"/"})");
    QTest::addRow("tls ipv6 port") << u"tls://[2001:db8::53]:853"_s << OptString()
                                   << QByteArray(R"({"type":"tls","tag":"t","server":"2001:db8::53",
                                                     "server_port":853})");
    QTest::addRow("bracketed no port") << u"[2001:db8::53]"_s << OptString()
                                       << QByteArray(R"({"type":"udp","tag":"t","server":"2001:db8::53"})");
    QTest::addRow("unclosed bracket")
        << u"[::1"_s << OptString() << QByteArray(R"({"type":"udp","tag":"t","server":"::1"})");
    QTest::addRow("any char after bracket")
        << u"[::1]x53"_s << OptString() << QByteArray(R"({"type":"udp","tag":"t","server":"::1",
                                                              "server_port":53})");
    QTest::addRow("bare ipv6") << u"2001:db8::53"_s << OptString()
                               << QByteArray(R"({"type":"udp","tag":"t","server":"2001:db8::53"})");
    QTest::addRow("unknown scheme") << u"sdns://AgcAAAAAAAAA"_s << OptString()
                                    << QByteArray(R"({"type":"udp","tag":"t","server":"AgcAAAAAAAAA"})");
    QTest::addRow("dhcp") << u"DHCP://auto"_s << OptString() << QByteArray(R"({"type":"dhcp","tag":"t"})");
    QTest::addRow("scheme only") << u"tcp://"_s << OptString()
                                 << QByteArray(R"({"type":"tcp","tag":"t","server":""})");
    QTest::addRow("port not a number")
        << u"host:abc"_s << OptString() << QByteArray(R"({"type":"udp","tag":"t","server":"host"})");
    QTest::addRow("path dropped on tls") << u"tls://dns.example/x"_s << OptString()
                                         << QByteArray(R"({"type":"tls","tag":"t","server":"dns.example"})");
    QTest::addRow("line break after scheme")
        << u"tls://a\nb"_s << OptString() << QByteArray(R"({"type":"udp","tag":"t","server":"tls"})");
  }
  void dns() {
    QFETCH(QString, address);
    QFETCH(OptString, detour);
    QFETCH(QByteArray, server);
    QCOMPARE(dnsServer(address, u"t"_s, detour), test::jsonObject(server));
  }

  void routeRuleFromItems() {
    const QJsonObject action{{u"outbound"_s, u"direct"_s}};
    QCOMPARE(detail::routeRule(parseRuleItems({u"geosite:ru"_s, u"geoip:ru"_s}), action), std::nullopt);
    QCOMPARE(detail::routeRule(parseRuleItems({u"host.example"_s}), action),
             test::jsonObject(R"({"domain_suffix":["host.example"],"outbound":"direct"})"));
    QCOMPARE(detail::routeRule(parseRuleItems({u"full:a.example"_s, u"b.example"_s, u"keyword:ads"_s,
                                               u"regexp:^x$"_s, u"10.0.0.0/8"_s, u"c.example"_s}),
                               {{u"action"_s, u"reject"_s}, {u"domain"_s, u"wins"_s}}),
             test::jsonObject(R"({"domain":"wins","domain_suffix":["b.example","c.example"],
                                  "domain_keyword":["ads"],"domain_regex":["^x$"],"ip_cidr":["10.0.0.0/8"],
                                  "action":"reject"})"));
  }
};

DAVAD_TEST_MAIN(SingboxRules)
#include "tst_singboxrules.moc"
