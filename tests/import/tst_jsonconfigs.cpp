#include "import/jsonconfigs.h"
#include "json.h"
#include "model/util_ids.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<Profile>& profiles) {
  QStringList names;
  for (const Profile& profile : profiles)
    names.append(profile.name);
  return names;
}

const Profile* byName(const QList<Profile>& profiles, const QString& name) {
  for (const Profile& profile : profiles) {
    if (profile.name == name)
      return &profile;
  }
  return nullptr;
}

QStringList depTags(const Profile& profile) {
  QStringList tags;
  for (const QJsonValue& dep : profile.custom->deps.value_or(QJsonArray()))
    tags.append(dep.toObject().value("tag"_L1).toString());
  return tags;
}

// Outbounds "L0", "L1", ... each of which takes the next as its detour.
QJsonObject detourLine(int length) {
  QJsonArray outbounds;
  for (int i = 0; i < length; ++i) {
    QJsonObject outbound{{u"type"_s, u"vless"_s}, {u"tag"_s, u"L%1"_s.arg(i)}};
    if (i + 1 < length)
      outbound.insert(u"detour"_s, u"L%1"_s.arg(i + 1));
    outbounds.append(outbound);
  }
  return QJsonObject{{u"outbounds"_s, outbounds}};
}

QStringList tagRange(int from, int to) {
  QStringList tags;
  for (int i = from; i < to; ++i)
    tags.append(u"L%1"_s.arg(i));
  return tags;
}

}  // namespace

class JsonConfigs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void recognition_data() {
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<bool>("xray");
    QTest::addColumn<bool>("singbox");
    QTest::addRow("xray") << test::jsonObject(R"({"outbounds": [{"protocol": "vless"}]})") << true << false;
    QTest::addRow("empty protocol counts")
        << test::jsonObject(R"({"outbounds": [1, {"protocol": ""}]})") << true << false;
    QTest::addRow("numeric protocol does not")
        << test::jsonObject(R"({"outbounds": [{"protocol": 5}]})") << false << false;
    QTest::addRow("sing-box") << test::jsonObject(R"({"outbounds": [{"type": "vless"}]})") << false << true;
    QTest::addRow("both") << test::jsonObject(R"({"outbounds": [{"type": "vless", "protocol": "vless"}]})")
                          << true << true;
    QTest::addRow("empty endpoints") << test::jsonObject(R"({"endpoints": []})") << false << true;
    QTest::addRow("tag only") << test::jsonObject(R"({"outbounds": [{"tag": "x"}]})") << false << false;
    QTest::addRow("outbounds not an array")
        << test::jsonObject(R"({"outbounds": {"protocol": "vless"}})") << false << false;
    QTest::addRow("empty") << QJsonObject() << false << false;
  }
  void recognition() {
    QFETCH(QJsonObject, config);
    QFETCH(bool, xray);
    QFETCH(bool, singbox);
    QCOMPARE(isXrayConfig(config), xray);
    QCOMPARE(isSingboxConfig(config), singbox);
  }

  void xrayProfile_data() {
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("tls");        // "none", "tls" or the Reality key
    QTest::addColumn<QString>("transport");  // "none" or the type
    QTest::addRow("service outbounds skipped")
        << test::jsonObject(R"({"outbounds": [{"protocol": "dns"}, {"protocol": "vless",
                   "settings": {"vnext": [{"address": "h.example", "port": 443}]}}]})")
        << u"h.example:443"_s << u"vless"_s << u"h.example"_s << 443 << u"none"_s << u"none"_s;
    QTest::addRow("missing protocol is a proxy")
        << test::jsonObject(
               R"({"outbounds": [{"protocol": "freedom"}, {"settings": {"address": "a", "port": 1}}]})")
        << u"a:1"_s << u"null"_s << u"a"_s << 1 << u"none"_s << u"none"_s;
    QTest::addRow("port as digits") << test::jsonObject(R"({"outbounds": [{"protocol": "trojan",
                                                "settings": {"servers": [{"address": "t", "port": "8443"}]}}]})")
                                    << u"t:8443"_s << u"trojan"_s << u"t"_s << 8443 << u"none"_s << u"none"_s;
    QTest::addRow("port as word") << test::jsonObject(R"({"outbounds": [{"protocol": "trojan",
                                              "settings": {"servers": [{"address": "t", "port": "https"}]}}]})")
                                  << u"t:0"_s << u"trojan"_s << u"t"_s << 0 << u"none"_s << u"none"_s;
    QTest::addRow("fractional port") << test::jsonObject(R"({"outbounds": [{"protocol": "vmess",
                                                 "settings": {"vnext": [{"address": "v", "port": 443.9}]}}]})")
                                     << u"v:443"_s << u"vmess"_s << u"v"_s << 443 << u"none"_s << u"none"_s;
    QTest::addRow("huge port clamped")
        << test::jsonObject(
               R"({"outbounds": [{"protocol": "vmess", "settings": {"address": "v", "port": 99999999999}}]})")
        << u"v:99999999999"_s << u"vmess"_s << u"v"_s << 2147483647 << u"none"_s << u"none"_s;
    QTest::addRow("vnext not an object falls through")
        << test::jsonObject(
               R"({"outbounds": [{"protocol": "vless", "settings": {"vnext": ["x"], "servers": [],
                   "address": "own", "port": 7}}]})")
        << u"own:7"_s << u"vless"_s << u"own"_s << 7 << u"none"_s << u"none"_s;
    QTest::addRow("numeric address printed")
        << test::jsonObject(
               R"({"outbounds": [{"protocol": "socks", "settings": {"servers": [{"address": 5, "port": 1}]}}]})")
        << u"5:1"_s << u"socks"_s << u"5"_s << 1 << u"none"_s << u"none"_s;
    QTest::addRow("wireguard bracketed ipv6") << test::jsonObject(R"({"outbounds": [{"protocol": "wireguard",
                   "settings": {"peers": [{"endpoint": "[2001:db8::1]:51820"}]}}]})")
                                              << u"[2001:db8::1]:51820"_s << u"wireguard"_s
                                              << u"[2001:db8::1]"_s << 51820 << u"none"_s << u"none"_s;
    QTest::addRow("wireguard endpoint without port")
        << test::jsonObject(
               R"({"outbounds": [{"protocol": "wireguard", "settings": {"peers": [{"endpoint": "host"}]}}]})")
        << u"Xray #1"_s << u"wireguard"_s << QString() << 0 << u"none"_s << u"none"_s;
    QTest::addRow("reality over raw")
        << test::jsonObject(R"({"outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1},
                   "streamSettings": {"security": "reality", "network": "raw"}}]})")
        << u"r:1"_s << u"vless"_s << u"r"_s << 1 << u"json"_s << u"none"_s;
    QTest::addRow("tls over h2")
        << test::jsonObject(R"({"outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1},
                   "streamSettings": {"security": "tls", "network": "h2"}}]})")
        << u"r:1"_s << u"vless"_s << u"r"_s << 1 << u"tls"_s << u"http"_s;
    QTest::addRow("upper-case network kept")
        << test::jsonObject(R"({"outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1},
                   "streamSettings": {"security": "none", "network": "WS"}}]})")
        << u"r:1"_s << u"vless"_s << u"r"_s << 1 << u"none"_s << u"WS"_s;
    QTest::addRow("remarks named")
        << test::jsonObject(R"({"remarks": " Мой\u0007 сервер ", "outbounds": [{"protocol": "vless",
                   "settings": {"address": "r", "port": 1}}]})")
        << u"Мой сервер"_s << u"vless"_s << u"r"_s << 1 << u"none"_s << u"none"_s;
    QTest::addRow("blank remarks")
        << test::jsonObject(
               R"({"remarks": " \t", "outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1}}]})")
        << u"r:1"_s << u"vless"_s << u"r"_s << 1 << u"none"_s << u"none"_s;
    QTest::addRow("numeric remarks")
        << test::jsonObject(
               R"({"remarks": 7, "outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1}}]})")
        << u"r:1"_s << u"vless"_s << u"r"_s << 1 << u"none"_s << u"none"_s;
  }
  void xrayProfile() {
    QFETCH(QJsonObject, config);
    QFETCH(QString, name);
    QFETCH(QString, protocol);
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, tls);
    QFETCH(QString, transport);
    const auto profile = profileFromXrayConfig(config, u"g"_s, 0);
    QVERIFY(profile);
    QCOMPARE(profile->name, name);
    QCOMPARE(profile->protocol, protocol);
    QCOMPARE(profile->server, server);
    QCOMPARE(profile->port, port);
    QCOMPARE(profile->groupId, u"g"_s);
    QCOMPARE(profile->tls.has_value(), tls != "none"_L1);
    if (profile->tls) {
      QCOMPARE(profile->tls->pbk.value_or(u"tls"_s), tls);
      QCOMPARE(profile->tls->sni, std::nullopt);
    }
    QCOMPARE(profile->transport ? profile->transport->type : u"none"_s, transport);
    QVERIFY(profile->custom);
    QCOMPARE(profile->custom->core, CoreKind::Xray);
    QCOMPARE(profile->custom->kind, u"config"_s);
    QCOMPARE(profile->custom->json, config);
    QCOMPARE(profile->custom->deps, std::nullopt);
    QCOMPARE(profile->uuid, std::nullopt);
    QCOMPARE(profile->source, std::nullopt);
  }

  void xrayWithoutProxy() {
    const QJsonObject config =
        test::jsonObject(R"({"outbounds": [{"protocol": "freedom"}, {"protocol": "blackhole"}]})");
    QVERIFY(isXrayConfig(config));
    QCOMPARE(profileFromXrayConfig(config, u"g"_s, 0), std::nullopt);
  }

  void xrayIds() {
    const QJsonObject config = test::jsonObject(
        R"({"outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1}}]})");
    const QString id = profileFromXrayConfig(config, u"g"_s, 2)->id;
    QCOMPARE(id, hashId(u"g|xray|r:1|r|1|2"_s));
    QCOMPARE(profileFromXrayConfig(config, u"g"_s, 2)->id, id);
    QVERIFY(profileFromXrayConfig(config, u"g"_s, 3)->id != id);
    QVERIFY(profileFromXrayConfig(config, u"h"_s, 2)->id != id);
    QCOMPARE(
        profileFromXrayConfig(test::jsonObject(R"({"outbounds": [{"protocol": "vless"}]})"), u"g"_s, 4)->name,
        u"Xray #5"_s);
  }

  // A tag or remark of any length gives a name of at most 256 units, never
  // cut inside a surrogate pair; the id still sees the whole text.
  void longNamesAreCut_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::addRow("one unit over") << QString(257, u'n') << QString(256, u'n');
    QTest::addRow("pair across the cut") << (QString(255, u'n') + u"😀"_s) << QString(255, u'n');
    QTest::addRow("at the limit") << QString(256, u'n') << QString(256, u'n');
  }
  void longNamesAreCut() {
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QJsonObject outbound{
        {u"type"_s, u"vless"_s}, {u"tag"_s, tag}, {u"server"_s, u"h"_s}, {u"server_port"_s, 1}};
    const QList<Profile> singbox =
        profilesFromSingboxConfig(QJsonObject{{u"outbounds"_s, QJsonArray{outbound}}}, u"g"_s, nullptr);
    QCOMPARE(singbox.value(0).name, name);

    QJsonObject xray = test::jsonObject(
        R"({"outbounds": [{"protocol": "vless", "settings": {"address": "r", "port": 1}}]})");
    xray.insert(u"remarks"_s, tag);
    const std::optional<Profile> remarked = profileFromXrayConfig(xray, u"g"_s, 0);
    QCOMPARE(remarked->name, name);
    QCOMPARE(remarked->id, hashId(u"g|xray|"_s + tag + u"|r|1|0"_s));
  }

  void singboxProfiles() {
    const QJsonObject config = test::jsonObject(R"({"outbounds": [
        {"type": "direct", "tag": "direct"}, {"type": "block"}, {"type": "dns"},
        {"type": "selector", "outbounds": ["a"]}, {"type": "urltest"},
        {"type": "vless", "tag": "a", "server": "h", "server_port": 443, "uuid": "u",
         "tls": {"certificate_path": "/etc/x"}, "domain_strategy": "ipv4_only"},
        {"type": "shadowsocks", "server": "ss.example", "server_port": 8388},
        {"type": "socks", "tag": "", "server": "s", "server_port": "1080"},
        {"type": "http"},
        {"type": "trojan", "tag": 7, "server": "t", "server_port": 1},
        {"type": "wireguard", "tag": "wg-old", "peers": [{"server": "p", "server_port": 51820}]}],
      "endpoints": [{"type": "wireguard", "tag": "wg", "peers": [{"address": "e", "port": 1}]},
                    {"type": "wireguard", "peers": [{"address": "e2", "port": 2}]},
                    {"type": "wireguard"},
                    {"type": "tailscale", "tag": "ts"}],
      "route": {"final": "a"}})");
    QList<QString> warnings;
    const QList<Profile> profiles = profilesFromSingboxConfig(config, u"g"_s, &warnings);
    QCOMPARE(namesOf(profiles), (QStringList{u"a"_s, u"ss.example"_s, u"s:0"_s, u"http"_s, u"7"_s,
                                             u"wg-old"_s, u"wg"_s, u"e2"_s, u"WireGuard"_s}));
    QCOMPARE(warnings, QList<QString>{u"sing-box: тип endpoint «tailscale» не поддерживается («ts»)"_s});

    const Profile& a = profiles.at(0);
    QCOMPARE(a.protocol, u"vless"_s);
    QCOMPARE(a.server, u"h"_s);
    QCOMPARE(a.port, 443);
    QCOMPARE(a.groupId, u"g"_s);
    QCOMPARE(a.id, hashId(u"g|sb|a|h|443|vless"_s));
    QCOMPARE(a.custom->core, CoreKind::SingBox);
    QCOMPARE(a.custom->kind, u"outbound"_s);
    QCOMPARE(a.custom->json,
             test::jsonObject(R"({"type": "vless", "tag": "a", "server": "h", "server_port": 443, "uuid": "u",
        "tls": {}, "domain_resolver": {"server": "dns-direct", "strategy": "ipv4_only"}})"));
    QCOMPARE(a.custom->deps, std::nullopt);
    QCOMPARE(a.tls, std::nullopt);

    const Profile& oldWg = profiles.at(5);
    QCOMPARE(oldWg.protocol, u"wireguard"_s);
    QCOMPARE(oldWg.custom->kind, u"endpoint"_s);
    QCOMPARE(oldWg.server, u"p"_s);
    QCOMPARE(oldWg.port, 51820);
    QCOMPARE(oldWg.id, hashId(u"g|sb|wg-old|null|null|wireguard"_s));

    const Profile& wg = profiles.at(6);
    QCOMPARE(wg.protocol, u"wireguard"_s);
    QCOMPARE(wg.custom->kind, u"endpoint"_s);
    QCOMPARE(wg.id, hashId(u"g|sbep|wg|e|1"_s));
    QCOMPARE(profiles.at(8).id, hashId(u"g|sbep|null|null|null"_s));

    const QList<Profile> again = profilesFromSingboxConfig(config, u"g"_s, nullptr);
    QCOMPARE(again.at(0).id, a.id);
  }

  void detourChains_data() {
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("deps");
    const QJsonObject chain = test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "B"}, {"type": "trojan", "tag": "B", "detour": "C"},
        {"type": "socks", "tag": "C", "detour": 5}]})");
    QTest::addRow("chain head") << chain << u"A"_s << QStringList{u"B"_s, u"C"_s};
    QTest::addRow("chain middle") << chain << u"B"_s << QStringList{u"C"_s};
    QTest::addRow("chain end") << chain << u"C"_s << QStringList();
    const QJsonObject loop = test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "B"}, {"type": "vless", "tag": "B", "detour": "A"},
        {"type": "vless", "tag": "S", "detour": "S"}]})");
    QTest::addRow("loop from A") << loop << u"A"_s << QStringList{u"B"_s};
    QTest::addRow("loop from B") << loop << u"B"_s << QStringList{u"A"_s};
    QTest::addRow("detour to itself") << loop << u"S"_s << QStringList();
    const QJsonObject ends = test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "E"}, {"type": "vless", "tag": "U", "detour": "nowhere"}],
        "endpoints": [{"type": "wireguard", "tag": "E"}]})");
    QTest::addRow("detour to an endpoint") << ends << u"A"_s << QStringList();
    QTest::addRow("unknown detour") << ends << u"U"_s << QStringList();
    const QJsonObject twice = test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "D"}, {"type": "vless", "tag": "D", "server": "first"},
        {"type": "trojan", "tag": "D", "server": "second"}]})");
    QTest::addRow("duplicate tag follows the later") << twice << u"A"_s << QStringList{u"D"_s};
    QTest::addRow("longest chain, eight links") << detourLine(9) << u"L0"_s << tagRange(1, 9);
  }
  void detourChains() {
    QFETCH(QJsonObject, config);
    QFETCH(QString, name);
    QFETCH(QStringList, deps);
    QList<QString> warnings;
    const QList<Profile> profiles = profilesFromSingboxConfig(config, u"g"_s, &warnings);
    QCOMPARE(warnings, QList<QString>());
    const Profile* profile = byName(profiles, name);
    QVERIFY(profile);
    QCOMPARE(depTags(*profile), deps);
    QCOMPARE(profile->custom->deps.has_value(), !deps.isEmpty());
  }

  // sing-box fails every connection through a detour to a direct outbound
  // without dial options; such a detour is dropped, others are kept.
  void emptyDirectDetoursDropped() {
    const QList<Profile> profiles = profilesFromSingboxConfig(test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "B"}, {"type": "socks", "tag": "B", "detour": "D"},
        {"type": "direct", "tag": "D"}, {"type": "trojan", "tag": "T", "detour": "D"},
        {"type": "vmess", "tag": "V", "detour": "F"}, {"type": "direct", "tag": "F", "connect_timeout": "5s"}]})"),
                                                              u"g"_s, nullptr);
    const Profile* a = byName(profiles, u"A"_s);
    const Profile* b = byName(profiles, u"B"_s);
    const Profile* t = byName(profiles, u"T"_s);
    const Profile* v = byName(profiles, u"V"_s);
    QVERIFY(a && b && t && v);
    QCOMPARE(depTags(*a), QStringList{u"B"_s});
    QCOMPARE(a->custom->json.value("detour"_L1).toString(), u"B"_s);
    QVERIFY(!a->custom->deps->at(0).toObject().contains("detour"_L1));
    QVERIFY(!b->custom->json.contains("detour"_L1));
    QVERIFY(!t->custom->json.contains("detour"_L1));
    QCOMPARE(t->custom->deps, std::nullopt);
    QCOMPARE(v->custom->json.value("detour"_L1).toString(), u"F"_s);
    QCOMPARE(depTags(*v), QStringList{u"F"_s});
  }

  void duplicateTagsBothImported() {
    const QList<Profile> profiles = profilesFromSingboxConfig(test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "D"}, {"type": "vless", "tag": "D", "server": "first"},
        {"type": "trojan", "tag": "D", "server": "second"}]})"),
                                                              u"g"_s, nullptr);
    QCOMPARE(profiles.size(), 3);
    QCOMPARE(profiles.at(0).custom->deps->at(0).toObject().value("type"_L1).toString(), u"trojan"_s);
  }

  void chainItemsAreCleaned() {
    const QList<Profile> profiles = profilesFromSingboxConfig(test::jsonObject(R"({"outbounds": [
        {"type": "vless", "tag": "A", "detour": "B"},
        {"type": "trojan", "tag": "B", "detour": "C", "tls": {"key_path": "k"}, "domain_resolver": "local"},
        {"type": "socks", "tag": "C"}]})"),
                                                              u"g"_s, nullptr);
    QCOMPARE(
        profiles.at(0).custom->deps->at(0).toObject(),
        test::jsonObject(
            R"({"type": "trojan", "tag": "B", "detour": "C", "tls": {}, "domain_resolver": "dns-direct"})"));
  }

  void refusedItems_data() {
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QList<QString>>("warnings");
    QTest::addColumn<QStringList>("names");
    QTest::addRow("unsupported type")
        << test::jsonObject(
               R"({"outbounds": [{"type": "tor", "tag": "tag"}, {"type": "vless", "tag": "ok"}]})")
        << QList<QString>{u"sing-box: тип outbound «tor» не поддерживается («tag»)"_s}
        << QStringList{u"ok"_s};
    QTest::addRow("detour to a selector")
        << test::jsonObject(
               R"({"outbounds": [{"type": "vless", "tag": "A", "detour": "S"}, {"type": "selector", "tag": "S"}]})")
        << QList<QString>{u"sing-box: тип «selector» в цепочке detour не поддерживается («A»)"_s}
        << QStringList();
    QTest::addRow("detour to wireguard, deeper")
        << test::jsonObject(R"({"outbounds": [{"type": "vless", "tag": "A", "detour": "B"},
                   {"type": "vless", "tag": "B", "detour": "W"}, {"type": "wireguard", "tag": "W"}]})")
        << QList<QString>{u"sing-box: WireGuard в цепочке detour не поддерживается («A»)"_s,
                          u"sing-box: WireGuard в цепочке detour не поддерживается («B»)"_s}
        << QStringList{u"W"_s};
    QTest::addRow("control-character tag")
        << test::jsonObject("{\"outbounds\": [{\"type\": \"tor\", \"tag\": \"\\u0001\\u200e\"}]}")
        << QList<QString>{u"sing-box: тип outbound «tor» не поддерживается"_s} << QStringList();
    QTest::addRow("numeric tag") << test::jsonObject(R"({"outbounds": [{"type": "tor", "tag": 3}]})")
                                 << QList<QString>{u"sing-box: тип outbound «tor» не поддерживается"_s}
                                 << QStringList();
    QTest::addRow("unknown plugin")
        << test::jsonObject(R"({"outbounds": [{"type": "shadowsocks", "tag": " ss ", "plugin": "kcptun"}]})")
        << QList<QString>{u"sing-box: плагин Shadowsocks «kcptun» не поддерживается («ss»)"_s}
        << QStringList();
    QTest::addRow("chain of nine links, only its head refused")
        << detourLine(10)
        << QList<QString>{u"sing-box: цепочка detour из более чем 8 серверов не поддерживается («L0»)"_s}
        << tagRange(1, 10);
    QTest::addRow("nothing to import")
        << test::jsonObject(R"({"outbounds": [{"type": "direct"}]})") << QList<QString>() << QStringList();
  }
  void refusedItems() {
    QFETCH(QJsonObject, config);
    QFETCH(QList<QString>, warnings);
    QFETCH(QStringList, names);
    QList<QString> got;
    QCOMPARE(namesOf(profilesFromSingboxConfig(config, u"g"_s, &got)), names);
    QCOMPARE(got, warnings);
    QCOMPARE(namesOf(profilesFromSingboxConfig(config, u"g"_s, nullptr)), names);
  }
};

DAVAD_TEST_MAIN(JsonConfigs)
#include "tst_jsonconfigs.moc"
