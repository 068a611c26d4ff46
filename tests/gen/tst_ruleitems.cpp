#include "gen/ruleitems.h"
#include "profilejson.h"
#include "testmain.h"

#include <QMap>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

namespace {

QMap<QString, QStringList> byField(const RuleItems& items) {
  QMap<QString, QStringList> fields = {
      {u"domainSuffix"_s, items.domainSuffix},
      {u"domainFull"_s, items.domainFull},
      {u"domainKeyword"_s, items.domainKeyword},
      {u"domainRegex"_s, items.domainRegex},
      {u"ipCidr"_s, items.ipCidr},
      {u"geosite"_s, items.geosite},
      {u"geoip"_s, items.geoip},
  };
  fields.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
  return fields;
}

Profile xrayConfigProfile(const QByteArray& config) {
  Profile profile;
  profile.protocol = proto::vless;
  profile.server = u"ignored.example"_s;
  profile.custom = CustomConfig{CoreKind::Xray, u"config"_s, test::jsonObject(config), std::nullopt};
  return profile;
}

}  // namespace

class RuleItemsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parse_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("entries");
    const QStringList none;
    QTest::addRow("empty") << u""_s << QString() << none;
    QTest::addRow("blanks") << u"   \t"_s << QString() << none;
    QTest::addRow("comment") << u"  #x"_s << QString() << none;
    QTest::addRow("plain") << u"Host.EXAMPLE"_s << u"domainSuffix"_s << QStringList{u"host.example"_s};
    QTest::addRow("wildcard") << u"*.host.example"_s << u"domainSuffix"_s << QStringList{u"host.example"_s};
    QTest::addRow("leading dot") << u".host.example"_s << u"domainSuffix"_s << QStringList{u"host.example"_s};
    QTest::addRow("url") << u"https://Host.example:8443/path?q=1"_s << u"domainSuffix"_s
                         << QStringList{u"host.example"_s};
    QTest::addRow("domain prefix any case")
        << u"DoMaIn:Host.example/x"_s << u"domainSuffix"_s << QStringList{u"host.example"_s};
    QTest::addRow("scheme only") << u"https://"_s << QString() << none;
    QTest::addRow("wildcard only") << u"*."_s << QString() << none;
    QTest::addRow("digits before ://") << u"h2://host.example"_s << u"domainSuffix"_s << QStringList{u"h2"_s};
    QTest::addRow("full") << u"full:Mail.Host.example"_s << u"domainFull"_s
                          << QStringList{u"mail.host.example"_s};
    QTest::addRow("full alone") << u"full:"_s << u"domainFull"_s << QStringList{QString()};
    QTest::addRow("full address") << u"full:10.0.0.1"_s << u"domainFull"_s << QStringList{u"10.0.0.1"_s};
    QTest::addRow("keyword") << u"KEYWORD:Ads"_s << u"domainKeyword"_s << QStringList{u"ads"_s};
    QTest::addRow("regexp keeps case")
        << u"regexp:Ads[0-9]+"_s << u"domainRegex"_s << QStringList{u"Ads[0-9]+"_s};
    QTest::addRow("cidr") << u"10.0.0.0/8"_s << u"ipCidr"_s << QStringList{u"10.0.0.0/8"_s};
    QTest::addRow("address") << u" 192.168.1.1 "_s << u"ipCidr"_s << QStringList{u"192.168.1.1"_s};
    QTest::addRow("ipv6 keeps case") << u"FE80::/10"_s << u"ipCidr"_s << QStringList{u"FE80::/10"_s};
    QTest::addRow("prefix length shape only")
        << u"10.0.0.0/999"_s << u"ipCidr"_s << QStringList{u"10.0.0.0/999"_s};
    QTest::addRow("geosite") << u"geosite:Category-Ads"_s << u"geosite"_s << QStringList{u"category-ads"_s};
    QTest::addRow("geoip") << u"GeoIP:RU"_s << u"geoip"_s << QStringList{u"ru"_s};
  }
  void parse() {
    QFETCH(QString, line);
    QFETCH(QString, field);
    QFETCH(QStringList, entries);
    QMap<QString, QStringList> expected;
    if (!field.isEmpty())
      expected.insert(field, entries);
    QCOMPARE(byField(parseRuleItems({line})), expected);
  }

  void parseKeepsOrderAndDuplicates() {
    const RuleItems items =
        parseRuleItems({u"b.example"_s, u"10.0.0.0/8"_s, u"a.example"_s, u"b.example"_s, u"# a.example"_s});
    QCOMPARE(items.domainSuffix, QStringList({u"b.example"_s, u"a.example"_s, u"b.example"_s}));
    QCOMPARE(items.ipCidr, QStringList{u"10.0.0.0/8"_s});
  }

  void plainServer_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("hosts");
    QTest::addRow("name") << u" Host.EXAMPLE. "_s << QStringList{u"host.example"_s};
    QTest::addRow("ipv4") << u"192.0.2.1"_s << QStringList();
    QTest::addRow("ipv6") << u"2001:db8::1"_s << QStringList();
    QTest::addRow("empty") << u""_s << QStringList();
    QTest::addRow("dots only") << u"..."_s << QStringList();
  }
  void plainServer() {
    QFETCH(QString, server);
    QFETCH(QStringList, hosts);
    Profile profile;
    profile.server = server;
    QCOMPARE(profileServerHosts(profile), hosts);
  }

  void singboxItemHasNoHosts() {
    Profile profile;
    profile.server = u"host.example"_s;
    profile.custom = CustomConfig{CoreKind::SingBox, u"outbound"_s,
                                  test::jsonObject(R"({"type":"vless","server":"a.example"})"), std::nullopt};
    QCOMPARE(profileServerHosts(profile), QStringList());
  }

  void xrayConfigHosts() {
    const Profile profile = xrayConfigProfile(R"({
      "outbounds": [
        {"protocol": "vless", "settings": {"vnext": [{"address": "A.host.example"}, 5]}},
        {"protocol": "freedom", "settings": {"address": "free.example"}},
        {"Protocol": "Freedom", "settings": {"servers": [{"address": "z.example"}]}},
        {"protocol": "wireguard", "settings": {"peers": [
          {"endpoint": "wg.host.example:51820"},
          {"endpoint": "[2001:db8::1]:51820"},
          )"
                                              "{\"endpoint\": \"[broken.example:1\"}"
                                              R"(
        ]}},
        {"protocol": "trojan", "settings": {"Servers": [{"Address": "b.example", "address": "b.example."}]}},
        {"protocol": "socks", "settings": {"address": "a.host.example:1080"}},
        "not an object"
      ],
      "OutBounds": [{"protocol": "http", "SETTINGS": {"address": " c.example "}}]
    })");
    QCOMPARE(profileServerHosts(profile),
             QStringList({u"a.host.example"_s, u"a.host.example:1080"_s, u"b.example"_s, u"c.example"_s,
                          u"wg.host.example"_s, u"z.example"_s}));
  }

  void xrayConfigWithoutOutbounds() {
    QCOMPARE(profileServerHosts(xrayConfigProfile(R"({"outbounds": {"protocol": "vless"}})")), QStringList());
  }
};

DAVAD_TEST_MAIN(RuleItemsTest)
#include "tst_ruleitems.moc"
