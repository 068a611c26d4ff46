#include "json.h"
#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString listenMsg = u"Недопустимый адрес прослушивания sing-box"_s;
const QString portMsg = u"Недопустимый порт прослушивания sing-box"_s;
const QString usersMsg = u"Доступ из локальной сети sing-box требует логин и пароль"_s;
const QString tunNameMsg = u"Недопустимое имя интерфейса TUN"_s;
const QString mtuMsg = u"Недопустимый MTU интерфейса TUN"_s;
const QString tunAddressMsg = u"Недопустимый адрес интерфейса TUN"_s;
const QString urltestMsg = u"Недопустимый адрес проверки urltest"_s;
const QString dnsAddressMsg = u"Недопустимый адрес DNS-сервера sing-box"_s;
const QString clashMsg = u"Clash API разрешён только на 127.0.0.1"_s;
const QString remoteRuleSetMsg = u"Разрешены только локальные rule-set'ы"_s;
const QString ruleSetPlaceMsg = u"Rule-set вне каталога приложения"_s;

QString mixed(const QString& members) {
  return u"{\"inbounds\": [{\"type\": \"mixed\", %1}]}"_s.arg(members);
}
QString tun(const QString& members) {
  return u"{\"inbounds\": [{\"type\": \"tun\", %1}]}"_s.arg(members);
}
QString tunAddress(const QString& address) {
  return tun(u"\"address\": %1"_s.arg(address));
}
QString outbound(const QString& members) {
  return u"{\"outbounds\": [{\"tag\": \"proxy\", %1}]}"_s.arg(members);
}
QString dnsServer(const QString& members) {
  return u"{\"dns\": {\"servers\": [{\"tag\": \"dns\", %1}]}}"_s.arg(members);
}
QString clash(const QString& controller) {
  return u"{\"experimental\": {\"clash_api\": {\"external_controller\": \"%1\"}}}"_s.arg(controller);
}
QString ruleSet(const QString& members) {
  return u"{\"route\": {\"rule_set\": [{\"tag\": \"rs\", %1}]}}"_s.arg(members);
}
QString localRuleSet(const QString& path) {
  return ruleSet(u"\"type\": \"local\", \"path\": \"%1\""_s.arg(path));
}

}  // namespace

class Singbox : public QObject {
  Q_OBJECT
  QTemporaryDir m_cores;

  bool run(QJsonObject& config, QString* error, const QString& appDir) {
    return sanitizeConfig(CoreKind::SingBox, config, appDir, error, nullptr);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_cores.isValid());
    for (const QString& name : {u"geoip-ru.srs"_s, u"geosite-category-ru.srs"_s, u"a b.srs"_s, u"...srs"_s}) {
      QFile file(m_cores.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(m_cores.path()).mkdir(u"folder.srs"_s));
  }

  void verdict_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withCores");

    QTest::addRow("empty") << u"{}"_s << QString() << true;
    QTest::addRow("too deep") << u"{\"route\": %1}"_s.arg(QString(64, u'[') + QString(64, u']')) << QString()
                              << true;
    QTest::addRow("too deep by one") << u"{\"route\": %1}"_s.arg(QString(65, u'[') + QString(65, u']'))
                                     << u"Слишком глубокая вложенность конфигурации"_s << true;
    QTest::addRow("bad key") << u"{\"log\": {\"le\\nvel\": \"x\"}}"_s
                             << u"Недопустимое имя поля в конфигурации"_s << true;
    QTest::addRow("repeated type") << outbound(u"\"type\": \"direct\", \"Type\": \"direct\""_s)
                                   << u"Повторяющееся поле «type» в конфигурации"_s << true;

    QTest::addRow("socks inbound") << u"{\"inbounds\": [{\"type\": \"socks\"}]}"_s
                                   << u"Недопустимый тип входа sing-box: socks"_s << true;
    QTest::addRow("Mixed inbound") << u"{\"inbounds\": [{\"type\": \"Mixed\"}]}"_s
                                   << u"Недопустимый тип входа sing-box: Mixed"_s << true;
    QTest::addRow("inbound without type")
        << u"{\"inbounds\": [5]}"_s << u"Недопустимый тип входа sing-box: "_s << true;
    QTest::addRow("long inbound type cut")
        << u"{\"inbounds\": [{\"type\": \"%1\"}]}"_s.arg(u"x"_s.repeated(41))
        << u"Недопустимый тип входа sing-box: %1"_s.arg(u"x"_s.repeated(40)) << true;
    QTest::addRow("loopback, capital keys")
        << mixed(u"\"Listen\": \"127.0.0.1\", \"Listen_Port\": 2080"_s) << QString() << true;
    QTest::addRow("no listen") << mixed(u"\"listen_port\": 2080"_s) << listenMsg << true;
    QTest::addRow("listen ::") << mixed(u"\"listen\": \"::\", \"listen_port\": 2080"_s) << listenMsg << true;
    QTest::addRow("port 1024") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": 1024"_s) << QString()
                               << true;
    QTest::addRow("port 65535") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": 65535"_s) << QString()
                                << true;
    QTest::addRow("port 1023") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": 1023"_s) << portMsg
                               << true;
    QTest::addRow("port 65536") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": 65536"_s) << portMsg
                                << true;
    QTest::addRow("port fraction") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": 2080.5"_s)
                                   << portMsg << true;
    QTest::addRow("port text") << mixed(u"\"listen\": \"127.0.0.1\", \"listen_port\": \"2080\""_s) << portMsg
                               << true;
    QTest::addRow("lan with login") << mixed(
                                           u"\"listen\": \"0.0.0.0\", \"listen_port\": 2080, "
                                           "\"users\": [{\"Username\": \"u\", \"password\": \"p\"}]"_s)
                                    << QString() << true;
    QTest::addRow("lan without users")
        << mixed(u"\"listen\": \"0.0.0.0\", \"listen_port\": 2080"_s) << usersMsg << true;
    QTest::addRow("lan, empty users")
        << mixed(u"\"listen\": \"0.0.0.0\", \"listen_port\": 2080, \"users\": []"_s) << usersMsg << true;
    QTest::addRow("lan, user is text")
        << mixed(u"\"listen\": \"0.0.0.0\", \"listen_port\": 2080, \"users\": [\"u:p\"]"_s) << usersMsg
        << true;
    QTest::addRow("lan, empty password") << mixed(
                                                u"\"listen\": \"0.0.0.0\", \"listen_port\": 2080, "
                                                "\"users\": [{\"username\": \"u\", \"password\": \"\"}]"_s)
                                         << usersMsg << true;

    QTest::addRow("tun without name") << tun(u"\"mtu\": 1280"_s) << QString() << true;
    QTest::addRow("tun name lower case") << tun(u"\"interface_name\": \"vodevuvo\""_s) << tunNameMsg << true;
    QTest::addRow("tun name before mtu")
        << tun(u"\"interface_name\": \"wintun\", \"mtu\": 1"_s) << tunNameMsg << true;
    QTest::addRow("tun stack capitals")
        << tun(u"\"stack\": \"GVisor\""_s) << u"Недопустимый стек TUN: GVisor"_s << true;
    QTest::addRow("mtu 65535") << tun(u"\"mtu\": 65535"_s) << QString() << true;
    QTest::addRow("mtu 1279") << tun(u"\"mtu\": 1279"_s) << mtuMsg << true;
    QTest::addRow("mtu 65536") << tun(u"\"mtu\": 65536"_s) << mtuMsg << true;
    QTest::addRow("mtu text") << tun(u"\"mtu\": \"1500\""_s) << mtuMsg << true;
    QTest::addRow("mtu null") << tun(u"\"mtu\": null"_s) << mtuMsg << true;
    QTest::addRow("client addresses")
        << tunAddress(u"[\"172.19.0.1/30\", \"fdfe:dcba:9876::1/126\"]"_s) << QString() << true;
    QTest::addRow("cgnat /24") << tunAddress(u"\"100.64.0.1/24\""_s) << QString() << true;
    QTest::addRow("ula /64") << tunAddress(u"\"fd00::1/64\""_s) << QString() << true;
    QTest::addRow("empty address list") << tunAddress(u"[]"_s) << QString() << true;
    QTest::addRow("address of other type") << tunAddress(u"5"_s) << QString() << true;
    for (const char* address :
         {"172.19.0.1/31", "172.19.0.1/23", "127.0.0.1/24", "8.8.8.0/24", "fe80::1/64", "fd00::1/127",
          "172.19.0.1", "/24", "172.19.0.1/", "172.19.0.1/x", "::ffff:10.0.0.1/100", "224.0.0.1/24"})
      QTest::addRow("tun address %s", address)
          << tunAddress(u"\"%1\""_s.arg(QLatin1String(address))) << tunAddressMsg << true;
    QTest::addRow("address list holding a number")
        << tunAddress(u"[\"172.19.0.1/30\", 5]"_s) << tunAddressMsg << true;

    QTest::addRow("tor outbound") << outbound(u"\"type\": \"tor\""_s)
                                  << u"Недопустимый тип сервера sing-box: tor"_s << true;
    QTest::addRow("VLESS outbound") << outbound(u"\"type\": \"VLESS\""_s)
                                    << u"Недопустимый тип сервера sing-box: VLESS"_s << true;
    QTest::addRow("urltest without url") << outbound(u"\"type\": \"urltest\""_s) << QString() << true;
    QTest::addRow("urltest public") << outbound(
                                           u"\"type\": \"urltest\", \"URL\": \"https://cp.cloudflare.com\""_s)
                                    << QString() << true;
    QTest::addRow("urltest private") << outbound(u"\"type\": \"urltest\", \"url\": \"http://10.0.0.1/\""_s)
                                     << urltestMsg << true;
    QTest::addRow("urltest ftp") << outbound(
                                        u"\"type\": \"urltest\", \"url\": \"ftp://cp.cloudflare.com/\""_s)
                                 << urltestMsg << true;
    QTest::addRow("tor type before plugin") << outbound(u"\"type\": \"tor\", \"plugin\": \"x\""_s)
                                            << u"Недопустимый тип сервера sing-box: tor"_s << true;
    QTest::addRow("unknown plugin") << outbound(u"\"type\": \"shadowsocks\", \"plugin\": \"simple-obfs\""_s)
                                    << u"Недопустимый плагин Shadowsocks: simple-obfs"_s << true;
    QTest::addRow("plugin on vmess") << outbound(u"\"type\": \"vmess\", \"plugin\": \"obfs-local\""_s)
                                     << u"Недопустимый плагин Shadowsocks: obfs-local"_s << true;
    QTest::addRow("empty plugin") << outbound(
                                         u"\"type\": \"vmess\", \"plugin\": \"\", \"plugin_opts\": \"a\""_s)
                                  << QString() << true;
    QTest::addRow("wireguard endpoint")
        << u"{\"endpoints\": [{\"type\": \"wireguard\"}]}"_s << QString() << true;
    QTest::addRow("other endpoint") << u"{\"endpoints\": [{\"type\": \"tailscale\"}]}"_s
                                    << u"Недопустимый тип endpoint sing-box: tailscale"_s << true;
    QTest::addRow("endpoints not an array")
        << u"{\"endpoints\": {\"type\": \"tailscale\"}}"_s << QString() << true;

    QTest::addRow("udp dns on lan") << dnsServer(u"\"type\": \"udp\", \"server\": \"192.168.1.1\""_s)
                                    << QString() << true;
    QTest::addRow("https dns on lan")
        << dnsServer(u"\"type\": \"https\", \"server\": \"192.168.1.1\""_s) << dnsAddressMsg << true;
    QTest::addRow("tls dns on lan") << dnsServer(u"\"type\": \"tls\", \"server\": \"192.168.1.1\""_s)
                                    << dnsAddressMsg << true;
    QTest::addRow("quic dns without dot")
        << dnsServer(u"\"type\": \"quic\", \"server\": \"router\""_s) << dnsAddressMsg << true;
    QTest::addRow("h3 dns public") << dnsServer(u"\"type\": \"h3\", \"server\": \"dns.google\""_s)
                                   << QString() << true;
    QTest::addRow("dhcp dns") << dnsServer(u"\"type\": \"dhcp\""_s) << QString() << true;
    QTest::addRow("fakeip dns") << dnsServer(u"\"type\": \"fakeip\""_s)
                                << u"Недопустимый тип DNS-сервера sing-box: fakeip"_s << true;
    QTest::addRow("dns without type")
        << dnsServer(u"\"server\": \"1.1.1.1\""_s) << u"Недопустимый тип DNS-сервера sing-box: "_s << true;

    QTest::addRow("clash on any") << clash(u"0.0.0.0:9090"_s) << clashMsg << true;
    QTest::addRow("clash on localhost") << clash(u"localhost:9090"_s) << clashMsg << true;
    QTest::addRow("clash on port 80") << clash(u"127.0.0.1:80"_s) << clashMsg << true;
    QTest::addRow("clash on loopback with a secret")
        << u"{\"experimental\": {\"clash_api\": {\"external_controller\": \"127.0.0.1:9090\", \"secret\": \"s\"}}}"_s
        << QString() << true;
    QTest::addRow("clash on loopback without a secret")
        << clash(u"127.0.0.1:9090"_s) << u"Clash API разрешён только с секретом"_s << true;

    QTest::addRow("remote rule set") << ruleSet(
                                            u"\"type\": \"remote\", \"url\": \"https://x.example/a.srs\""_s)
                                     << remoteRuleSetMsg << true;
    QTest::addRow("inline rule set") << ruleSet(u"\"type\": \"inline\""_s) << remoteRuleSetMsg << true;
    QTest::addRow("rule set from other folder")
        << localRuleSet(u"D:\\\\other\\\\geoip-ru.srs"_s) << QString() << true;
    QTest::addRow("rule set with space") << localRuleSet(u"a b.srs"_s) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set without .srs") << localRuleSet(u"geoip-ru"_s) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set name of 65")
        << localRuleSet(u"%1.srs"_s.arg(u"a"_s.repeated(65))) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set two dots") << localRuleSet(u"...srs"_s) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set missing") << localRuleSet(u"geosite-cn.srs"_s) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set is a folder") << localRuleSet(u"folder.srs"_s) << ruleSetPlaceMsg << true;
    QTest::addRow("rule set without path") << ruleSet(u"\"type\": \"local\""_s) << ruleSetPlaceMsg << true;
    QTest::addRow("no cores folder") << localRuleSet(u"geoip-ru.srs"_s) << ruleSetPlaceMsg << false;

    // The half stops at its first refusal: inbounds come before outbounds, DNS before the Clash API.
    QTest::addRow("inbound refused first")
        << u"{\"outbounds\": [{\"type\": \"tor\"}], \"inbounds\": [{\"type\": \"socks\"}]}"_s
        << u"Недопустимый тип входа sing-box: socks"_s << true;
    QTest::addRow("dns refused before clash")
        << u"{\"experimental\": {\"clash_api\": {\"external_controller\": \"0.0.0.0:1\"}}, "
           "\"dns\": {\"servers\": [{\"type\": \"fakeip\"}]}}"_s
        << u"Недопустимый тип DNS-сервера sing-box: fakeip"_s << true;
  }
  void verdict() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    QFETCH(bool, withCores);
    QJsonObject config = test::jsonObject(json);
    QString error;
    QCOMPARE(run(config, &error, withCores ? m_cores.path() : QString()), message.isEmpty());
    QCOMPARE(error, message);
  }

  void keyCheckLeavesRefusedConfigurationUntouched() {
    const QJsonObject original = test::jsonObject(u"{\"Log\": {}, \"ntp\": {\"A\": 1, \"a\": 2}}"_s);
    QJsonObject config = original;
    QVERIFY(!run(config, nullptr, m_cores.path()));
    QCOMPARE(config, original);
  }

  void sectionsAndLogAreRebuilt() {
    QJsonObject config = test::jsonObject(
        uR"({"Outbounds": [{"type": "direct", "tag": "direct"}], "ntp": {"enabled": true},
                                    "LOG": {"Level": "DEBUG", "output": "box.log", "disabled": true}})"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    QCOMPARE(config, test::jsonObject(uR"({"log": {"level": "debug", "timestamp": true}, "inbounds": [],
                                "outbounds": [{"type": "direct", "tag": "direct"}]})"_s));

    config = test::jsonObject(uR"({"log": {"level": "verbose", "timestamp": false}, "outbounds": 5})"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    QCOMPARE(config,
             test::jsonObject(
                 uR"({"log": {"level": "warn", "timestamp": true}, "inbounds": [], "outbounds": []})"_s));
  }

  void inboundsKeepOnlyAllowedKeys() {
    QJsonObject config = test::jsonObject(
        uR"({"inbounds": [
        {"type": "mixed", "tag": "in", "Listen": "127.0.0.1", "Listen_Port": 2080, "set_system_proxy": true,
         "sniff": true, "tcp_fast_open": true},
        {"type": "tun", "interface_name": "VodevUVO", "address": "172.19.0.1/30", "MTU": 1500,
         "route_exclude_address": ["0.0.0.0/0"], "endpoint_independent_nat": true, "auto_route": true}]})"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    QCOMPARE(config.value(u"inbounds"_s), test::jsonObject(uR"({"a": [
        {"type": "mixed", "tag": "in", "listen": "127.0.0.1", "listen_port": 2080, "sniff": true},
        {"type": "tun", "interface_name": "VodevUVO", "address": "172.19.0.1/30", "mtu": 1500,
         "auto_route": true}]})"_s)
                                              .value(u"a"_s));
  }

  void outboundsLoseDialBindingsFileKeysAndForeignPluginOptions() {
    QJsonObject config = test::jsonObject(
        uR"({"outbounds": [
        {"type": "shadowsocks", "tag": "a", "bind_interface": "eth0", "Routing_Mark": 7, "detour": "b",
         "Plugin": "v2ray-plugin", "Plugin_Opts": "mode=websocket;tls;path=C:\\x\\y;;host=cdn.example;fast-open"},
        {"type": "shadowsocks", "tag": "b", "plugin": "obfs-local", "plugin_opts": "fast-open;mux=4"},
        {"type": "direct", "tag": "c", "plugin_opts": "", "": "kept"},
        {"type": "trojan", "tag": "d", "tls": {"server_name": "t.example", "Certificate_Path": "C:/ca.pem",
         "ech": {"config_path": "ech.pem", "enabled": true}}, "transport": {"type": "ws", "path": "/ws"}},
        {"type": "wireguard", "tag": "e", "System_Interface": true, "interface_name": "eth0", "gso": true,
         "private_key": "k", "mtu": 1408}]})"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    QCOMPARE(config.value(u"outbounds"_s), test::jsonObject(uR"({"a": [
        {"type": "shadowsocks", "tag": "a", "detour": "b", "plugin": "v2ray-plugin",
         "plugin_opts": "mode=websocket;tls;host=cdn.example"},
        {"type": "shadowsocks", "tag": "b", "plugin": "obfs-local", "plugin_opts": ""},
        {"type": "direct", "tag": "c", "": "kept"},
        {"type": "trojan", "tag": "d", "tls": {"server_name": "t.example", "ech": {"enabled": true}},
         "transport": {"type": "ws", "path": "/ws"}},
        {"type": "wireguard", "tag": "e", "private_key": "k", "mtu": 1408}]})"_s)
                                               .value(u"a"_s));
  }

  void endpointsDnsExperimentalAndRouteAreCut() {
    QJsonObject config = test::jsonObject(
        uR"({
      "endpoints": [{"type": "wireguard", "tag": "wg", "system": true, "name": "wg0", "mtu": 1408,
                     "Listen_Port": 51820, "peers": []}],
      "dns": {"Servers": [{"type": "udp", "tag": "d", "server": "192.168.1.1", "bind_interface": "eth0"}],
              "final": "d"},
      "experimental": {"cache_file": {"enabled": true, "path": "cache.db"}, "v2ray_api": {"listen": "x"},
                       "Clash_API": {"External_Controller": "127.0.0.1:9090", "Secret": "s", "external_ui": "ui",
                                     "default_mode": "rule"}},
      "route": {"default_interface": "eth0", "Default_Mark": 1, "final": "direct",
                "Rule_Set": [{"type": "local", "tag": "geoip-ru", "format": "binary", "Path": "/etc/geoip-ru.srs"}]}
    })"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    const QString rulePath = QDir::toNativeSeparators(m_cores.filePath(u"geoip-ru.srs"_s));
    QJsonObject expected = test::jsonObject(
        uR"({
      "log": {"level": "warn", "timestamp": true}, "inbounds": [], "outbounds": [],
      "endpoints": [{"type": "wireguard", "tag": "wg", "mtu": 1408, "peers": []}],
      "dns": {"servers": [{"type": "udp", "tag": "d", "server": "192.168.1.1"}], "final": "d"},
      "experimental": {"clash_api": {"external_controller": "127.0.0.1:9090", "secret": "s"}},
      "route": {"final": "direct", "rule_set": [{"type": "local", "tag": "geoip-ru", "format": "binary"}]}
    })"_s);
    QJsonObject route = expected.value(u"route"_s).toObject();
    QJsonArray ruleSets = route.value(u"rule_set"_s).toArray();
    QJsonObject geoip = ruleSets.at(0).toObject();
    geoip.insert(u"path"_s, rulePath);
    ruleSets.replace(0, geoip);
    route.insert(u"rule_set"_s, ruleSets);
    expected.insert(u"route"_s, route);
    QCOMPARE(config, expected);
  }

  void emptySectionsAreDropped() {
    QJsonObject config = test::jsonObject(
        uR"({"route": {"default_interface": "eth0"},
                                    "experimental": {"cache_file": {"enabled": true}},
                                    "dns": {"final": "x"}, "endpoints": []})"_s);
    QVERIFY(run(config, nullptr, m_cores.path()));
    QCOMPARE(config, test::jsonObject(
                         uR"({"log": {"level": "warn", "timestamp": true}, "inbounds": [], "outbounds": [],
                                "dns": {"final": "x"}, "endpoints": []})"_s));
  }

  void clientConfigurationsKeepTheirMeaning_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addRow("proxy mode") << u"sanitize/fixtures/singbox_proxy.json"_s;
    QTest::addRow("tun mode") << u"sanitize/fixtures/singbox_tun.json"_s;
  }
  void clientConfigurationsKeepTheirMeaning() {
    QFETCH(QString, fixture);
    const QJsonObject original = QJsonDocument::fromJson(test::readFixture(fixture)).object();
    QVERIFY(!original.isEmpty());
    QJsonObject config = original;
    QString error;
    QVERIFY2(run(config, &error, m_cores.path()), qPrintable(error));

    // Only the rule-set paths move, into the cores folder.
    QJsonObject expected = original;
    QJsonObject route = expected.value(u"route"_s).toObject();
    QJsonArray ruleSets = route.value(u"rule_set"_s).toArray();
    for (qsizetype i = 0; i < ruleSets.size(); ++i) {
      QJsonObject ruleSet = ruleSets.at(i).toObject();
      const QString tag = ruleSet.value(u"tag"_s).toString();
      ruleSet.insert(u"path"_s, QDir::toNativeSeparators(m_cores.filePath(tag + u".srs"_s)));
      ruleSets.replace(i, ruleSet);
    }
    if (!ruleSets.isEmpty())
      route.insert(u"rule_set"_s, ruleSets);
    expected.insert(u"route"_s, route);
    QCOMPARE(config, expected);

    QJsonObject again = config;
    QVERIFY(run(again, nullptr, m_cores.path()));
    QCOMPARE(again, config);
  }
};

DAVAD_TEST_MAIN(Singbox)
#include "tst_singbox.moc"
