#include "gen/singbox_config.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

namespace {

QStringList strings(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& item : value.toArray())
    list.append(item.toString());
  return list;
}

// A fixture names the settings it changes, the environment, the build switches
// and the proxy side (given whole, or as the SOCKS5 hop of a TUN front).
struct Case {
  SingboxProxy proxy;
  SingboxBuild build;
  QJsonObject expected;
};

Case loadCase(const QString& name) {
  const QJsonObject fixture = test::jsonObject(test::readFixture(u"gen/fixtures/%1.json"_s.arg(name)));
  Case c;
  c.build.settings = AppSettings::fromJson(fixture.value(u"settings"_s).toObject());
  const QJsonObject env = fixture.value(u"env"_s).toObject();
  if (env.contains(u"clashPort"_s))
    c.build.env.clashPort = env.value(u"clashPort"_s).toInt();
  if (env.contains(u"clashSecret"_s))
    c.build.env.clashSecret = env.value(u"clashSecret"_s).toString();
  const QJsonObject ruleSets = env.value(u"ruleSets"_s).toObject();
  for (auto it = ruleSets.begin(); it != ruleSets.end(); ++it)
    c.build.env.ruleSets.insert(it.key(), it.value().toString());
  c.build.tun = fixture.value(u"tun"_s).toBool();
  c.build.mixedInbound = fixture.value(u"mixedInbound"_s).toBool(true);
  c.build.directProcesses = strings(fixture.value(u"directProcesses"_s));
  c.build.serverHosts = strings(fixture.value(u"serverHosts"_s));
  if (fixture.contains(u"socksUpstream"_s)) {
    const QJsonObject hop = fixture.value(u"socksUpstream"_s).toObject();
    c.proxy = singboxSocksUpstream(hop.value(u"port"_s).toInt(), hop.value(u"user"_s).toString(),
                                   hop.value(u"password"_s).toString());
  } else {
    const QJsonObject proxy = fixture.value(u"proxy"_s).toObject();
    c.proxy = {proxy.value(u"outbounds"_s).toArray(), proxy.value(u"endpoints"_s).toArray()};
  }
  c.expected = fixture.value(u"expected"_s).toObject();
  return c;
}

QByteArray compact(const QJsonValue& value) {
  return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

QJsonArray routeRules(const QJsonObject& config) {
  return config.value(u"route"_s).toObject().value(u"rules"_s).toArray();
}

QJsonArray dnsRules(const QJsonObject& config) {
  return config.value(u"dns"_s).toObject().value(u"rules"_s).toArray();
}

}  // namespace

class SingboxConfig : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void wholeConfig_data() {
    QTest::addColumn<QString>("fixture");
    for (const char* name :
         {"proxy_global", "proxy_lan", "tun_bypass_ru", "tun_include", "tun_exclude", "tun_front"})
      QTest::addRow("%s", name) << u"singbox_config_"_s + QLatin1String(name);
  }
  void wholeConfig() {
    QFETCH(QString, fixture);
    const Case c = loadCase(fixture);
    const QJsonObject config = singboxConfig(c.proxy, c.build);
    QCOMPARE(config.keys(), c.expected.keys());
    for (const QString& key : c.expected.keys())
      QCOMPARE(compact(config.value(key)), compact(c.expected.value(key)));
  }

  void logLevel_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("written");
    QTest::addRow("debug") << u"debug"_s << u"debug"_s;
    QTest::addRow("error") << u"error"_s << u"error"_s;
    QTest::addRow("verbose") << u"verbose"_s << u"warn"_s;
    QTest::addRow("capitals") << u"Debug"_s << u"warn"_s;
    QTest::addRow("empty") << u""_s << u"warn"_s;
  }
  void logLevel() {
    QFETCH(QString, level);
    QFETCH(QString, written);
    SingboxBuild build;
    build.settings.logLevel = level;
    const QJsonObject log = singboxConfig({}, build).value(u"log"_s).toObject();
    QCOMPARE(log.value(u"level"_s).toString(), written);
  }

  // sing-box refuses to start when a server named by a host name has no
  // resolver; the resolver must be direct and given by address.
  void dnsNamesGetADirectResolver_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QByteArray>("servers");
    QTest::addRow("both by address")
        << u"https://1.1.1.1/dns-query"_s << u"tls://77.88.8.8"_s
        << QByteArray(R"([{"type":"https","tag":"dns-remote","server":"1.1.1.1","detour":"proxy"},
                          {"type":"tls","tag":"dns-direct","server":"77.88.8.8"}])");
    QTest::addRow("remote by name, direct by address")
        << u"https://dns.google/dns-query"_s << u"8.8.8.8"_s
        << QByteArray(R"([{"type":"https","tag":"dns-remote","server":"dns.google","detour":"proxy",
                           "domain_resolver":"dns-direct"},
                          {"type":"udp","tag":"dns-direct","server":"8.8.8.8"}])");
    QTest::addRow("direct by name")
        << u"https://1.1.1.1/dns-query"_s << u"tls://common.dot.dns.yandex.net"_s
        << QByteArray(R"([{"type":"https","tag":"dns-remote","server":"1.1.1.1","detour":"proxy"},
                          {"type":"tls","tag":"dns-direct","server":"common.dot.dns.yandex.net",
                           "domain_resolver":"dns-resolver"},
                          {"type":"https","tag":"dns-resolver","server":"1.1.1.1"}])");
    QTest::addRow("both by name, direct local")
        << u"quic://dns.adguard-dns.com"_s << u"local"_s
        << QByteArray(R"([{"type":"quic","tag":"dns-remote","server":"dns.adguard-dns.com","detour":"proxy",
                           "domain_resolver":"dns-resolver"},
                          {"type":"local","tag":"dns-direct"},
                          {"type":"https","tag":"dns-resolver","server":"1.1.1.1"}])");
    QTest::addRow("dhcp") << u"tls://[2606:4700:4700::1111]"_s << u"dhcp://auto"_s
                          << QByteArray(R"([{"type":"tls","tag":"dns-remote","server":"2606:4700:4700::1111",
                                             "detour":"proxy"},
                                            {"type":"dhcp","tag":"dns-direct"}])");
  }
  void dnsNamesGetADirectResolver() {
    QFETCH(QString, remote);
    QFETCH(QString, direct);
    QFETCH(QByteArray, servers);
    SingboxBuild build;
    build.settings.dnsRemote = remote;
    build.settings.dnsDirect = direct;
    const QJsonObject dns = singboxConfig({}, build).value(u"dns"_s).toObject();
    QCOMPARE(compact(dns.value(u"servers"_s)), compact(QJsonDocument::fromJson(servers).array()));
  }

  void loginNeedsBothCredentials() {
    SingboxBuild build;
    build.settings.allowLan = true;
    build.settings.proxyUser = u"alice"_s;
    const QJsonObject mixed = singboxConfig({}, build).value(u"inbounds"_s).toArray().at(0).toObject();
    QCOMPARE(mixed.value(u"listen"_s).toString(), u"0.0.0.0"_s);
    QVERIFY(!mixed.contains(u"users"_s));
  }

  void perAppRuleNeedsTunAndNames_data() {
    QTest::addColumn<bool>("tun");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("apps");
    QTest::addRow("proxy mode") << false << u"exclude"_s << QStringList{u"a.exe"_s};
    QTest::addRow("all") << true << u"all"_s << QStringList{u"a.exe"_s};
    QTest::addRow("empty list") << true << u"include"_s << QStringList();
    QTest::addRow("blank entries") << true << u"include"_s << QStringList{u" "_s, u""_s};
    QTest::addRow("blank entries exclude") << true << u"exclude"_s << QStringList{u"\t"_s};
  }
  void perAppRuleNeedsTunAndNames() {
    QFETCH(bool, tun);
    QFETCH(QString, mode);
    QFETCH(QStringList, apps);
    SingboxBuild build;
    build.tun = tun;
    build.settings.appMode = mode;
    build.settings.apps = apps;
    const QJsonObject config = singboxConfig({}, build);
    for (const QJsonValue& rule : routeRules(config))
      QVERIFY(!rule.toObject().contains(u"process_name"_s));
    QVERIFY(!config.value(u"dns"_s).toObject().contains(u"rules"_s));
  }

  void bypassRuWithoutRuleSetFiles() {
    SingboxBuild build;
    build.settings.routing = routing::bypassRu;
    const QJsonObject config = singboxConfig({}, build);
    QVERIFY(!config.value(u"route"_s).toObject().contains(u"rule_set"_s));
    const QJsonObject ru = routeRules(config).last().toObject();
    QCOMPARE(ru.keys(), QStringList({u"domain_suffix"_s, u"outbound"_s}));
    QCOMPARE(dnsRules(config).size(), 1);
    QCOMPARE(dnsRules(config).at(0).toObject().keys(), QStringList({u"domain_suffix"_s, u"server"_s}));
  }

  void ruleSetsIgnoredOutsideBypassRu() {
    SingboxBuild build;
    build.settings.routing = routing::bypassLan;
    build.env.ruleSets.insert(u"geoip-ru"_s, u"geoip-ru.srs"_s);
    const QJsonObject config = singboxConfig({}, build);
    QVERIFY(!config.value(u"route"_s).toObject().contains(u"rule_set"_s));
    QCOMPARE(routeRules(config).last().toObject(),
             QJsonObject({{u"ip_is_private"_s, true}, {u"outbound"_s, u"direct"_s}}));
  }

  void socksUpstreamLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("login");
    QTest::addRow("both") << u"u"_s << u"p"_s << true;
    QTest::addRow("no password") << u"u"_s << u""_s << false;
    QTest::addRow("no user") << u""_s << u"p"_s << false;
  }
  void socksUpstreamLogin() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, login);
    const SingboxProxy hop = singboxSocksUpstream(2080, user, password);
    QJsonObject expected{
        {u"type"_s, u"socks"_s},  {u"tag"_s, u"proxy"_s}, {u"server"_s, u"127.0.0.1"_s},
        {u"server_port"_s, 2080}, {u"version"_s, u"5"_s},
    };
    if (login) {
      expected.insert(u"username"_s, user);
      expected.insert(u"password"_s, password);
    }
    QCOMPARE(hop.outbounds, QJsonArray{expected});
    QVERIFY(hop.endpoints.isEmpty());
  }
};

DAVAD_TEST_MAIN(SingboxConfig)
#include "tst_singboxconfig.moc"
