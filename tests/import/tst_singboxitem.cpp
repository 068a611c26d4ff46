#include "import/singboxitem.h"
#include "json.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

class SingboxItem : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void refusals_data() {
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("isEndpoint");
    QTest::addColumn<bool>("inDetourChain");
    QTest::addColumn<QString>("message");
    QTest::addRow("outbound without type")
        << test::jsonObject("{}") << false << false << u"sing-box: тип outbound «null» не поддерживается"_s;
    QTest::addRow("numeric type") << test::jsonObject(R"({"type": 5})") << false << false
                                  << u"sing-box: тип outbound «5» не поддерживается"_s;
    QTest::addRow("unknown outbound") << test::jsonObject(R"({"type": "tor"})") << false << false
                                      << u"sing-box: тип outbound «tor» не поддерживается"_s;
    QTest::addRow("type is case-sensitive") << test::jsonObject(R"({"type": "VLESS"})") << false << false
                                            << u"sing-box: тип outbound «VLESS» не поддерживается"_s;
    QTest::addRow("endpoint without type")
        << test::jsonObject("{}") << true << false << u"sing-box: тип endpoint «null» не поддерживается"_s;
    QTest::addRow("tailscale endpoint") << test::jsonObject(R"({"type": "tailscale"})") << true << false
                                        << u"sing-box: тип endpoint «tailscale» не поддерживается"_s;
    QTest::addRow("selector in chain") << test::jsonObject(R"({"type": "selector"})") << false << true
                                       << u"sing-box: тип «selector» в цепочке detour не поддерживается"_s;
    QTest::addRow("urltest in chain") << test::jsonObject(R"({"type": "urltest"})") << false << true
                                      << u"sing-box: тип «urltest» в цепочке detour не поддерживается"_s;
    QTest::addRow("unknown in chain") << test::jsonObject(R"({"type": "tor"})") << false << true
                                      << u"sing-box: тип «tor» в цепочке detour не поддерживается"_s;
    QTest::addRow("wireguard in chain") << test::jsonObject(R"({"type": "wireguard"})") << false << true
                                        << u"sing-box: WireGuard в цепочке detour не поддерживается"_s;
    QTest::addRow("unknown plugin")
        << test::jsonObject(R"({"type": "shadowsocks", "plugin": "simple-obfs", "plugin_opts": "obfs=tls"})") << false
        << false << u"sing-box: плагин Shadowsocks «simple-obfs» не поддерживается"_s;
    // What the configuration filter refuses on every connect.
    QTest::addRow("plugin on another type") << test::jsonObject(R"({"type": "vmess", "plugin": "v2ray-plugin"})") << false
                                            << false << u"Недопустимый плагин Shadowsocks: v2ray-plugin"_s;
    QTest::addRow("non-ASCII key deep down")
        << test::jsonObject(R"({"type": "vless", "tls": {"utls": {"fïngerprint": "x"}}})") << false << true
        << u"Недопустимое имя поля в конфигурации"_s;
    QTest::addRow("keys alike ignoring case")
        << test::jsonObject(R"({"type": "socks", "Version": "5", "version": "5"})") << false << false
        << u"Повторяющееся поле «version» в конфигурации"_s;
    QTest::addRow("server with a line feed") << test::jsonObject(R"({"type": "socks", "server": "h\n.example"})") << false
                                             << false << u"Недопустимый адрес сервера"_s;
    QTest::addRow("peer with DEL") << test::jsonObject(R"({"type": "wireguard", "peers": [{"address": "p\u007f"}]})")
                                   << true << false << u"Недопустимый адрес сервера"_s;
    QTest::addRow("placeholder-like type kept verbatim")
        << test::jsonObject(R"({"type": "%2 x"})") << false << false
        << u"sing-box: тип outbound «%2 x» не поддерживается"_s;
  }
  void refusals() {
    QFETCH(QJsonObject, item);
    QFETCH(bool, isEndpoint);
    QFETCH(bool, inDetourChain);
    QFETCH(QString, message);
    try {
      sanitizeSingboxItem(item, isEndpoint, inDetourChain);
      QFAIL("accepted");
    } catch (const SingboxSanitizeError& error) {
      QCOMPARE(error.message, message);
      QCOMPARE(QString::fromStdString(error.what()), message);
    }
  }

  void acceptedSections_data() {
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("isEndpoint");
    QTest::addColumn<bool>("inDetourChain");
    QTest::addColumn<QString>("section");
    QTest::addRow("selector outside a chain")
        << test::jsonObject(R"({"type": "selector"})") << false << false << u"outbound"_s;
    QTest::addRow("vless in chain") << test::jsonObject(R"({"type": "vless"})") << false << true
                                    << u"outbound"_s;
    QTest::addRow("wireguard outbound")
        << test::jsonObject(R"({"type": "wireguard"})") << false << false << u"endpoint"_s;
    QTest::addRow("wireguard endpoint")
        << test::jsonObject(R"({"type": "wireguard"})") << true << false << u"endpoint"_s;
  }
  void acceptedSections() {
    QFETCH(QJsonObject, item);
    QFETCH(bool, isEndpoint);
    QFETCH(bool, inDetourChain);
    QFETCH(QString, section);
    QCOMPARE(sanitizeSingboxItem(item, isEndpoint, inDetourChain).first, section);
  }

  void cleaning_data() {
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QJsonObject>("cleaned");
    QTest::addRow("local paths at any depth")
        << test::jsonObject(R"({"type": "vless", "path": "/ws", "_path": 1, "netns": "x", "extra_args": [],
                   "executable_path": "c:/x.exe", "tls": {"certificate_path": "a", "key_PATH": "b",
                   "server_name": "s", "ech": {"config_paths": ["c"]}},
                   "list": [{"cache_path": 1, "keep": 2}, 3]})")
        << test::jsonObject(
               R"({"type": "vless", "path": "/ws", "tls": {"key_PATH": "b", "server_name": "s", "ech": {}},
                   "list": [{"keep": 2}, 3]})");
    QTest::addRow("known plugin, options filtered")
        << test::jsonObject(
               R"({"type": "shadowsocks", "plugin": "obfs-local", "plugin_opts": "obfs=tls;evil=1"})")
        << test::jsonObject(R"({"type": "shadowsocks", "plugin": "obfs-local", "plugin_opts": "obfs=tls"})");
    QTest::addRow("known plugin, options not a string")
        << test::jsonObject(R"({"type": "shadowsocks", "plugin": "obfs-local", "plugin_opts": 5})")
        << test::jsonObject(R"({"type": "shadowsocks", "plugin": "obfs-local", "plugin_opts": ""})");
    QTest::addRow("empty plugin") << test::jsonObject(R"({"type": "shadowsocks", "plugin": "", "plugin_opts": "x"})")
                                  << test::jsonObject(R"({"type": "shadowsocks"})");
    QTest::addRow("numeric plugin") << test::jsonObject(R"({"type": "shadowsocks", "plugin": 1})")
                                    << test::jsonObject(R"({"type": "shadowsocks"})");
    QTest::addRow("options without plugin")
        << test::jsonObject(R"({"type": "shadowsocks", "plugin_opts": "x"})")
        << test::jsonObject(R"({"type": "shadowsocks"})");
    QTest::addRow("unknown strategy dropped")
        << test::jsonObject(R"({"type": "vless", "domain_strategy": "as_is"})")
        << test::jsonObject(R"({"type": "vless"})");
    QTest::addRow("strategy moves into resolver")
        << test::jsonObject(R"({"type": "vless", "domain_strategy": "ipv4_only"})")
        << test::jsonObject(
               R"({"type": "vless", "domain_resolver": {"server": "dns-direct", "strategy": "ipv4_only"}})");
    QTest::addRow("resolver's own strategy wins")
        << test::jsonObject(R"({"type": "vless", "domain_strategy": "ipv4_only",
                   "domain_resolver": {"server": "local", "strategy": "prefer_ipv6"}})")
        << test::jsonObject(
               R"({"type": "vless", "domain_resolver": {"server": "dns-direct", "strategy": "prefer_ipv6"}})");
    QTest::addRow("resolver object without strategy")
        << test::jsonObject(R"({"type": "vless", "domain_resolver": {"server": "local", "rewrite_ttl": 5}})")
        << test::jsonObject(
               R"({"type": "vless", "domain_resolver": {"server": "dns-direct", "rewrite_ttl": 5}})");
    QTest::addRow("resolver text") << test::jsonObject(R"({"type": "vless", "domain_resolver": "local"})")
                                   << test::jsonObject(
                                          R"({"type": "vless", "domain_resolver": "dns-direct"})");
    QTest::addRow("resolver null") << test::jsonObject(R"({"type": "vless", "domain_resolver": null})")
                                   << test::jsonObject(
                                          R"({"type": "vless", "domain_resolver": "dns-direct"})");
    QTest::addRow("wireguard endpoint is not converted")
        << test::jsonObject(
               R"({"type": "wireguard", "address": ["10.0.0.2/32"], "private_key": "k", "udp_timeout_path": "x",
                   "peers": [{"address": "h", "port": 51820}]})")
        << test::jsonObject(R"({"type": "wireguard", "address": ["10.0.0.2/32"], "private_key": "k",
                   "peers": [{"address": "h", "port": 51820}]})");
  }
  void cleaning() {
    QFETCH(QJsonObject, item);
    QFETCH(QJsonObject, cleaned);
    const QJsonObject before = item;
    // Only a WireGuard endpoint carries "address" as a list; everything else is an outbound.
    const bool isEndpoint = item.value("address"_L1).isArray();
    QCOMPARE(sanitizeSingboxItem(item, isEndpoint, false).second, cleaned);
    QCOMPARE(item, before);
  }

  void legacyWireguard_data() {
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QJsonObject>("endpoint");
    QTest::addRow("single peer from own keys")
        << test::jsonObject(
               R"({"type": "wireguard", "tag": "wg", "server": "h", "server_port": 51820, "peer_public_key": "P",
                   "local_address": ["10.0.0.2/32"], "private_key": "k", "mtu": 1280, "gso": true,
                   "system_interface": false, "interface_name": "wg0", "network": "udp", "detour": "d"})")
        << test::jsonObject(
               R"({"type": "wireguard", "tag": "wg", "private_key": "k", "mtu": 1280, "detour": "d",
                   "address": ["10.0.0.2/32"],
                   "peers": [{"address": "h", "port": 51820, "public_key": "P",
                              "allowed_ips": ["0.0.0.0/0", "::/0"]}]})");
    QTest::addRow("own keys with psk and reserved")
        << test::jsonObject(R"({"type": "wireguard", "server": "h", "server_port": 1, "peer_public_key": "P",
                   "pre_shared_key": "S", "reserved": [1, 2, 3], "local_address": "10.0.0.2/32"})")
        << test::jsonObject(R"({"type": "wireguard", "address": "10.0.0.2/32",
                   "peers": [{"address": "h", "port": 1, "public_key": "P", "pre_shared_key": "S",
                              "reserved": [1, 2, 3], "allowed_ips": ["0.0.0.0/0", "::/0"]}]})");
    QTest::addRow("listed peers win over own keys")
        << test::jsonObject(R"({"type": "wireguard", "peer_public_key": "ignored", "reserved": [9],
                   "peers": [{"server": "a", "server_port": 1, "public_key": "A", "allowed_ips": ["10.0.0.0/8"]},
                             "junk",
                             {"server": "b", "server_port": 2, "public_key": "B", "allowed_ips": "0.0.0.0/0",
                              "reserved": null, "pre_shared_key": null}]})")
        << test::jsonObject(R"({"type": "wireguard",
                   "peers": [{"address": "a", "port": 1, "public_key": "A", "allowed_ips": ["10.0.0.0/8"]},
                             {"address": "b", "port": 2, "public_key": "B", "allowed_ips": "0.0.0.0/0"}]})");
    QTest::addRow("nothing known") << test::jsonObject(R"({"type": "wireguard", "local_address": null})")
                                   << test::jsonObject(R"({"type": "wireguard",
                   "peers": [{"address": null, "port": null, "public_key": null,
                              "allowed_ips": ["0.0.0.0/0", "::/0"]}]})");
  }
  void legacyWireguard() {
    QFETCH(QJsonObject, item);
    QFETCH(QJsonObject, endpoint);
    const auto [section, cleaned] = sanitizeSingboxItem(item, false, false);
    QCOMPARE(section, u"endpoint"_s);
    QCOMPARE(cleaned, endpoint);
  }
};

DAVAD_TEST_MAIN(SingboxItem)
#include "tst_singboxitem.moc"
