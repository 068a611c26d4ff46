#include "gen/errors.h"
#include "gen/xray_config.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::gen;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kPlainProfile =
    R"({"protocol": "trojan", "server": "t.example", "port": 443, "password": "pw"})";

QJsonObject configFor(const QJsonObject& settingsPatch, const GenEnv& env = {},
                      const std::optional<QString>& bindInterface = std::nullopt) {
  return xrayConfig(profileFrom(kPlainProfile), AppSettings::fromJson(settingsPatch), env, false,
                    bindInterface);
}

QJsonValue sockoptInterface(const QJsonValue& outbound) {
  return outbound[u"streamSettings"_s][u"sockopt"_s][u"interface"_s];
}

}  // namespace

class XrayConfig : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void wholeConfigs_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addRow("proxy mode, LAN open, no statistics") << u"gen/fixtures/xray_proxy.json"_s;
    QTest::addRow("tun role, bound, with metrics") << u"gen/fixtures/xray_tun.json"_s;
    QTest::addRow("own configuration, bound, with metrics") << u"gen/fixtures/xray_custom.json"_s;
  }
  void wholeConfigs() {
    QFETCH(QString, fixture);
    const QJsonObject input = jsonObject(readFixture(fixture));
    const QJsonObject envJson = input.value(u"env"_s).toObject();
    GenEnv env;
    env.xrayGeoData = envJson.value(u"xrayGeoData"_s).toBool();
    if (envJson.contains(u"metricsPort"_s))
      env.metricsPort = envJson.value(u"metricsPort"_s).toInt();
    std::optional<QString> bindInterface;
    if (input.contains(u"bindInterface"_s))
      bindInterface = input.value(u"bindInterface"_s).toString();
    const QJsonObject built =
        xrayConfig(Profile::fromJson(input.value(u"profile"_s).toObject()),
                   AppSettings::fromJson(input.value(u"settings"_s).toObject()), env, false, bindInterface);
    if (built != input.value(u"config"_s).toObject())
      qWarning("built: %s", QJsonDocument(built).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(built, input.value(u"config"_s).toObject());
  }

  void routing_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("geoData");
    QTest::addColumn<QByteArray>("routing");
    QTest::addColumn<QStringList>("directDomains");
    const QStringList local = {u"domain:local"_s, u"domain:lan"_s, u"domain:home.arpa"_s,
                               u"domain:localhost"_s};
    const QStringList ru = {u"domain:ru"_s,        u"domain:su"_s,           u"domain:xn--p1ai"_s,
                            u"domain:xn--p1acf"_s, u"domain:xn--80adxhks"_s, u"domain:davad"_s};
    const QByteArray localRules =
        R"({"domain": ["domain:local", "domain:lan", "domain:home.arpa", "domain:localhost"], "outboundTag": "direct"},
           {"ip": ["10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "127.0.0.0/8", "169.254.0.0/16",
                   "100.64.0.0/10", "fc00::/7", "fe80::/10", "::1/128"], "outboundTag": "direct"})";
    const QByteArray ruRule = R"({"domain": ["domain:ru", "domain:su", "domain:xn--p1ai", "domain:xn--p1acf",
                                 "domain:xn--80adxhks", "domain:davad")";

    QTest::addRow("global, no rules")
        << QByteArray(R"({"routing": "global"})") << true
        << QByteArray(R"({"domainStrategy": "AsIs", "rules": []})") << QStringList();
    QTest::addRow("bypass-lan, no rules")
        << QByteArray(R"({"routing": "bypass-lan"})") << false
        << (R"({"domainStrategy": "AsIs", "rules": [)" + localRules + "]}") << local;
    QTest::addRow("bypass-ru without geodata") << QByteArray(R"({"routing": "bypass-ru"})") << false
                                               << (R"({"domainStrategy": "AsIs", "rules": [)" + localRules +
                                                   "," + ruRule + R"(], "outboundTag": "direct"}]})")
                                               << local + ru;
    QTest::addRow("bypass-ru with geodata")
        << QByteArray(R"({"routing": "bypass-ru"})") << true
        << (R"({"domainStrategy": "IPIfNonMatch", "rules": [)" + localRules + "," + ruRule +
            R"(, "geosite:category-ru"], "outboundTag": "direct"}, {"ip": ["geoip:ru"], "outboundTag": "direct"}]})")
        << local + ru + QStringList{u"geosite:category-ru"_s};
    QTest::addRow("one address switches the strategy")
        << QByteArray(R"({"routing": "global", "rulesProxy": ["203.0.113.0/24"]})") << false
        << QByteArray(
               R"({"domainStrategy": "IPIfNonMatch", "rules": [{"ip": ["203.0.113.0/24"], "outboundTag": "proxy"}]})")
        << QStringList();
    QTest::addRow("geo lines without geodata vanish")
        << QByteArray(
               R"({"routing": "global", "rulesBlock": ["geosite:ads", "geoip:cn"], "rulesDirect": ["geoip:ru"]})")
        << false << QByteArray(R"({"domainStrategy": "AsIs", "rules": []})") << QStringList();
    QTest::addRow("geo lines with geodata")
        << QByteArray(R"({"routing": "global", "rulesBlock": ["geosite:ads", "geoip:cn"]})") << true
        << QByteArray(R"({"domainStrategy": "IPIfNonMatch", "rules": [
               {"domain": ["geosite:ads"], "outboundTag": "block"}, {"ip": ["geoip:cn"], "outboundTag": "block"}]})")
        << QStringList();
    QTest::addRow("block before direct, domains before addresses")
        << QByteArray(R"({"routing": "global", "rulesBlock": ["bad.example"],
                          "rulesDirect": ["10.9.0.1", "bad.example", "full:www.example", "geosite:cn"]})")
        << true << QByteArray(R"({"domainStrategy": "IPIfNonMatch", "rules": [
               {"domain": ["domain:bad.example"], "outboundTag": "block"},
               {"domain": ["domain:bad.example", "full:www.example", "geosite:cn"], "outboundTag": "direct"},
               {"ip": ["10.9.0.1"], "outboundTag": "direct"}]})")
        << QStringList{u"domain:bad.example"_s, u"full:www.example"_s, u"geosite:cn"_s};
  }
  void routing() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, geoData);
    QFETCH(QByteArray, routing);
    QFETCH(QStringList, directDomains);
    GenEnv env;
    env.xrayGeoData = geoData;
    const QJsonObject config = configFor(jsonObject(settings), env);
    QCOMPARE(config.value(u"routing"_s).toObject(), jsonObject(routing));
    const QJsonArray servers = config[u"dns"_s][u"servers"_s].toArray();
    QCOMPARE(servers.size(), directDomains.isEmpty() ? 1 : 2);
    if (!directDomains.isEmpty())
      QCOMPARE(servers.at(1)[u"domains"_s].toArray(), QJsonArray::fromStringList(directDomains));
  }

  void logLevels_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("loglevel");
    QTest::addRow("debug") << u"debug"_s << u"debug"_s;
    QTest::addRow("info") << u"info"_s << u"info"_s;
    QTest::addRow("warn") << u"warn"_s << u"warning"_s;
    QTest::addRow("error") << u"error"_s << u"error"_s;
    QTest::addRow("empty") << QString() << u"warning"_s;
    QTest::addRow("capitals") << u"DEBUG"_s << u"warning"_s;
  }
  void logLevels() {
    QFETCH(QString, level);
    QFETCH(QString, loglevel);
    AppSettings settings;
    settings.logLevel = level;
    const QJsonObject config = xrayConfig(profileFrom(kPlainProfile), settings, {}, false, std::nullopt);
    QCOMPARE(config.value(u"log"_s).toObject(), QJsonObject({{u"loglevel"_s, loglevel}}));
  }

  void bindingNeedsAName_data() {
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addRow("absent") << std::optional<QString>();
    QTest::addRow("empty") << std::optional<QString>(QString());
  }
  void bindingNeedsAName() {
    QFETCH(std::optional<QString>, name);
    const QJsonObject config = configFor({}, {}, name);
    for (const QJsonValue& outbound : config.value(u"outbounds"_s).toArray())
      QVERIFY(!outbound.toObject().contains(u"streamSettings"_s) ||
              !outbound[u"streamSettings"_s].toObject().contains(u"sockopt"_s));
  }

  void bindingKeepsForeignSocketOptions() {
    const Profile profile = profileFrom(R"({"protocol": "vless", "server": "s", "port": 1, "custom": {
        "core": "xray", "kind": "config", "json": {"outbounds": [
          {"tag": "a", "protocol": "vless", "STREAMSETTINGS": {"network": "ws", "SockOpt": {"mark": 7, "Interface": "old"}}},
          {"tag": "b", "Protocol": "Loopback"},
          "not an outbound",
          {"tag": "c", "protocol": "freedom", "streamSettings": "broken"}]}}})");
    const QJsonArray outbounds =
        xrayConfig(profile, {}, {}, false, u"eth0"_s).value(u"outbounds"_s).toArray();
    QCOMPARE(outbounds.at(0).toObject(),
             jsonObject(R"({"tag": "a", "protocol": "vless", "streamSettings": {"network": "ws",
                            "sockopt": {"mark": 7, "interface": "eth0"}}})"));
    QCOMPARE(outbounds.at(1).toObject(), jsonObject(R"({"tag": "b", "Protocol": "Loopback"})"));
    QCOMPARE(outbounds.at(2), QJsonValue(u"not an outbound"_s));
    QCOMPARE(sockoptInterface(outbounds.at(3)), QJsonValue(u"eth0"_s));
  }

  void statisticsOnlyWithMetricsPort() {
    const QJsonObject probe = configFor({});
    QVERIFY(!probe.contains(u"stats"_s));
    QVERIFY(!probe.contains(u"policy"_s));
    QVERIFY(!probe.contains(u"metrics"_s));
    GenEnv env;
    env.metricsPort = 10085;
    const QJsonObject connection = configFor({}, env);
    QCOMPARE(connection.value(u"stats"_s), QJsonValue(QJsonObject()));
    QCOMPARE(connection[u"metrics"_s][u"listen"_s], QJsonValue(u"127.0.0.1:10085"_s));
    QCOMPARE(connection[u"policy"_s][u"system"_s][u"statsInboundUplink"_s], QJsonValue(true));
  }

  void customForTheOtherCore_data() {
    QTest::addColumn<QByteArray>("custom");
    QTest::addRow("sing-box outbound")
        << QByteArray(R"({"core": "sing-box", "kind": "outbound", "json": {"type": "vless"}})");
    QTest::addRow("sing-box endpoint")
        << QByteArray(R"({"core": "sing-box", "kind": "endpoint", "json": {}})");
    QTest::addRow("xray, kind outbound") << QByteArray(R"({"core": "xray", "kind": "outbound", "json": {}})");
    QTest::addRow("xray, kind Config") << QByteArray(R"({"core": "xray", "kind": "Config", "json": {}})");
    QTest::addRow("sing-box, kind config")
        << QByteArray(R"({"core": "sing-box", "kind": "config", "json": {}})");
  }
  void customForTheOtherCore() {
    QFETCH(QByteArray, custom);
    const Profile profile =
        profileFrom(R"({"protocol": "vless", "server": "s", "port": 1, "custom": )" + custom + "}");
    try {
      xrayConfig(profile, {}, {}, false, std::nullopt);
      QFAIL("the profile was accepted");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, u"Этот профиль запускается только на ядре sing-box"_s);
    }
  }

  void refusalOfTheOutboundPassesThrough() {
    try {
      xrayConfig(profileFrom(R"({"protocol": "tuic", "server": "s", "port": 1})"), {}, {}, false,
                 std::nullopt);
      QFAIL("the profile was accepted");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, u"Протокол «TUIC» не поддерживается ядром Xray"_s);
    }
  }
};

DAVAD_TEST_MAIN(XrayConfig)
#include "tst_xrayconfig.moc"
