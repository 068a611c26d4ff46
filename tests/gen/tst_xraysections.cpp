#include "gen/xray_sections.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

class XraySections : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void inboundDefaults() {
    QCOMPARE(inbound(AppSettings()), test::jsonObject(R"({
      "tag": "mixed-in", "listen": "127.0.0.1", "port": 2080, "protocol": "mixed",
      "settings": {"udp": true},
      "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true}})"));
  }

  void inboundLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QByteArray>("settings");
    QTest::addRow("both") << u"u"_s << u"p"_s
                          << QByteArray(
                                 R"({"udp":true,"auth":"password","accounts":[{"user":"u","pass":"p"}]})");
    QTest::addRow("no password") << u"u"_s << u""_s << QByteArray(R"({"udp":true})");
    QTest::addRow("no user") << u""_s << u"p"_s << QByteArray(R"({"udp":true})");
  }
  void inboundLogin() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QByteArray, settings);
    AppSettings app;
    app.allowLan = true;
    app.mixedPort = 10808;
    app.proxyUser = user;
    app.proxyPass = pass;
    const QJsonObject result = inbound(app);
    QCOMPARE(result.value(u"listen"_s).toString(), u"0.0.0.0"_s);
    QCOMPARE(result.value(u"port"_s).toInt(), 10808);
    QCOMPARE(result.value(u"settings"_s).toObject(), test::jsonObject(settings));
  }

  void dnsAddress_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("result");
    QTest::addRow("blank") << u"   "_s << u"localhost"_s;
    QTest::addRow("local") << u"local"_s << u"localhost"_s;
    QTest::addRow("localhost") << u"localhost"_s << u"localhost"_s;
    QTest::addRow("doh") << u" https://1.1.1.1/dns-query "_s << u"https://1.1.1.1/dns-query"_s;
    QTest::addRow("tcp") << u"tcp://8.8.8.8:53"_s << u"tcp://8.8.8.8:53"_s;
    QTest::addRow("quic local") << u"quic+local://dns.example"_s << u"quic+local://dns.example"_s;
    QTest::addRow("ipv4") << u"9.9.9.9"_s << u"9.9.9.9"_s;
    QTest::addRow("ipv6") << u"2001:db8::53"_s << u"2001:db8::53"_s;
    QTest::addRow("name") << u"dns.example"_s << u"FB"_s;
    QTest::addRow("tls") << u"tls://1.1.1.1"_s << u"FB"_s;
    QTest::addRow("capital scheme") << u"HTTPS://1.1.1.1/dns-query"_s << u"FB"_s;
    QTest::addRow("Local") << u"Local"_s << u"FB"_s;
  }
  void dnsAddress() {
    QFETCH(QString, server);
    QFETCH(QString, result);
    QCOMPARE(xrayDns(server, u"FB"_s), result);
  }

  void dnsSection() {
    AppSettings app;
    app.dnsRemote = u"dns.example"_s;
    QCOMPARE(dnsConfig(app, {}), test::jsonObject(R"({"servers":["1.1.1.1"],"queryStrategy":"UseIPv4"})"));
    app.ipv6 = true;
    app.dnsRemote = u"https://9.9.9.9/dns-query"_s;
    app.dnsDirect = u"tls://x"_s;
    const QJsonObject direct{
        {u"address"_s, u"localhost"_s},
        {u"domains"_s, QJsonArray{u"domain:ru"_s, u"full:a.example"_s}},
        {u"skipFallback"_s, true},
    };
    QCOMPARE(dnsConfig(app, {u"domain:ru"_s, u"full:a.example"_s}),
             QJsonObject({{u"servers"_s, QJsonArray{u"https://9.9.9.9/dns-query"_s, direct}},
                          {u"queryStrategy"_s, u"UseIP"_s}}));
  }

  void statsNeedMetricsPort() {
    QJsonObject config = test::jsonObject(R"({"policy": {"levels": {}}, "stats": 1})");
    const QJsonObject before = config;
    applyStats(config, GenEnv());
    QCOMPARE(config, before);
  }

  void statsAdded() {
    QJsonObject config = test::jsonObject(R"({
      "policy": {"levels": {"0": {"handshake": 4}},
                 "System": {"statsOutboundUplink": true, "StatsInboundUplink": false}},
      "stats": {"old": true},
      "metrics": {"tag": "mine", "listen": "0.0.0.0:1"},
      "outbounds": []})");
    GenEnv env;
    env.metricsPort = 41234;
    applyStats(config, env);
    QCOMPARE(config, test::jsonObject(R"({
      "policy": {"levels": {"0": {"handshake": 4}},
                 "system": {"statsOutboundUplink": true, "statsInboundUplink": true,
                            "statsInboundDownlink": true}},
      "stats": {},
      "metrics": {"tag": "metrics-out", "listen": "127.0.0.1:41234"},
      "outbounds": []})"));
  }

  void statsOnOddPolicy() {
    QJsonObject config = test::jsonObject(R"({"policy": "x", "SYSTEM": 1})");
    GenEnv env;
    env.metricsPort = 1;
    applyStats(config, env);
    QCOMPARE(config.value(u"policy"_s).toObject(),
             test::jsonObject(R"({"system": {"statsInboundUplink": true, "statsInboundDownlink": true}})"));
  }
};

DAVAD_TEST_MAIN(XraySections)
#include "tst_xraysections.moc"
