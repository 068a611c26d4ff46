#include "gen/errors.h"
#include "gen/runplan.h"
#include "gen/xray_config.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

// Served by both cores, Xray first.
const QByteArray kBothCores =
    R"({"protocol": "vless", "server": "edge.example", "port": 443, "uuid": "u",
        "tls": {"sni": "edge.example", "pbk": "KEY"}})";
// Served by Xray only.
const QByteArray kXrayOnly =
    R"({"protocol": "vless", "server": "edge.example", "port": 443, "uuid": "u",
        "transport": {"type": "xhttp", "path": "/x"}, "tls": {"sni": "edge.example"}})";
const QByteArray kSingboxOnly = R"({"protocol": "tuic", "server": "t.example", "port": 443, "uuid": "u",
                                    "password": "p"})";

AppSettings settingsWith(const QJsonObject& patch) {
  return AppSettings::fromJson(patch);
}

GenEnv connectionEnv() {
  GenEnv env;
  env.clashPort = 9090;
  env.clashSecret = u"secret"_s;
  env.metricsPort = 9091;
  env.xrayGeoData = true;
  env.bindInterface = u"Ethernet"_s;
  return env;
}

QStringList tagsOf(const QJsonValue& list) {
  QStringList tags;
  for (const QJsonValue& item : list.toArray())
    tags.append(item[u"tag"_s].toString());
  return tags;
}

bool listensOnAllAddresses(const QJsonObject& config) {
  for (const QJsonValue& inbound : config.value(u"inbounds"_s).toArray()) {
    if (inbound[u"listen"_s] == QJsonValue(u"0.0.0.0"_s) || inbound[u"listen"_s] == QJsonValue(u"::"_s))
      return true;
  }
  return false;
}

bool dnsRuleNames(const QJsonObject& singbox, const QString& host) {
  for (const QJsonValue& rule : singbox[u"dns"_s][u"rules"_s].toArray()) {
    if (rule[u"domain"_s].toArray().contains(QJsonValue(host)))
      return true;
  }
  return false;
}

}  // namespace

class RunPlanTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void singleProcess_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("preferredCore");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<CoreKind>("core");
    QTest::addRow("auto picks the first core") << kBothCores << u"auto"_s << u"proxy"_s << CoreKind::Xray;
    QTest::addRow("preference honoured") << kBothCores << u"sing-box"_s << u"proxy"_s << CoreKind::SingBox;
    QTest::addRow("sing-box in tun mode") << kBothCores << u"sing-box"_s << u"tun"_s << CoreKind::SingBox;
    QTest::addRow("preference the profile cannot take")
        << kSingboxOnly << u"xray"_s << u"tun"_s << CoreKind::SingBox;
    QTest::addRow("own Xray configuration against the preference")
        << QByteArray(
               R"({"protocol": "vless", "server": "s", "port": 1, "custom": {"core": "xray", "kind": "config",
                         "json": {"outbounds": [{"tag": "o", "protocol": "freedom"}]}}})")
        << u"sing-box"_s << u"proxy"_s << CoreKind::Xray;
    QTest::addRow("sing-box item against the preference")
        << QByteArray(
               R"({"protocol": "socks", "server": "s.example", "port": 1080, "custom": {"core": "sing-box",
                         "kind": "outbound", "json": {"type": "socks", "tag": "A", "server": "s.example",
                         "server_port": 1080}}})")
        << u"xray"_s << u"proxy"_s << CoreKind::SingBox;
  }
  void singleProcess() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, preferredCore);
    QFETCH(QString, mode);
    QFETCH(CoreKind, core);
    const AppSettings settings =
        settingsWith({{u"preferredCore"_s, preferredCore}, {u"mode"_s, mode}, {u"mixedPort"_s, 3000}});
    const RunPlan plan = buildRunPlan(profileFrom(profile), settings, connectionEnv());
    QCOMPARE(plan.core, core);
    QCOMPARE(plan.tun, mode == u"tun"_s);
    QCOMPARE(plan.mixedPort, 3000);
    QCOMPARE(plan.processes.size(), 1);
    const CoreProcessSpec& main = plan.processes.first();
    QCOMPARE(main.core, core);
    QCOMPARE(main.role, u"main"_s);
    const QStringList inbounds = tagsOf(main.config.value(u"inbounds"_s));
    QVERIFY(inbounds.contains(u"mixed-in"_s));
    QCOMPARE(inbounds.contains(u"tun-in"_s), plan.tun);
    if (core == CoreKind::Xray) {
      // Only the TUN plan binds Xray to the physical adapter.
      QVERIFY(!QJsonDocument(main.config).toJson().contains("sockopt"));
    }
  }

  void xrayBehindSingboxFront() {
    const Profile profile = profileFrom(kXrayOnly);
    const AppSettings settings = settingsWith({{u"mode"_s, u"tun"_s},
                                               {u"allowLan"_s, true},
                                               {u"mixedPort"_s, 3100},
                                               {u"proxyUser"_s, u"me"_s},
                                               {u"proxyPass"_s, u"pw"_s},
                                               {u"routing"_s, u"bypass-ru"_s}});
    const GenEnv env = connectionEnv();
    const RunPlan plan = buildRunPlan(profile, settings, env);
    QCOMPARE(plan.core, CoreKind::Xray);
    QVERIFY(plan.tun);
    QCOMPARE(plan.mixedPort, 3100);
    QCOMPARE(plan.processes.size(), 2);

    const CoreProcessSpec& main = plan.processes.at(0);
    QCOMPARE(main.core, CoreKind::Xray);
    QCOMPARE(main.role, u"main"_s);
    GenEnv reduced;
    reduced.metricsPort = env.metricsPort;
    reduced.xrayGeoData = env.xrayGeoData;
    QCOMPARE(main.config, gen::xrayConfig(profile, settings.patched({{u"allowLan"_s, false}}), reduced, false,
                                          u"Ethernet"_s));
    QCOMPARE(main.config[u"inbounds"_s][0][u"listen"_s], QJsonValue(u"127.0.0.1"_s));
    QCOMPARE(main.config[u"outbounds"_s][0][u"streamSettings"_s][u"sockopt"_s][u"interface"_s],
             QJsonValue(u"Ethernet"_s));

    const CoreProcessSpec& front = plan.processes.at(1);
    QCOMPARE(front.core, CoreKind::SingBox);
    QCOMPARE(front.role, u"front"_s);
    QCOMPARE(tagsOf(front.config.value(u"inbounds"_s)), QStringList{u"tun-in"_s});
    QCOMPARE(tagsOf(front.config.value(u"outbounds"_s)), QStringList({u"proxy"_s, u"direct"_s}));
    const QJsonObject hop = front.config[u"outbounds"_s][0].toObject();
    QCOMPARE(hop.value(u"type"_s), QJsonValue(u"socks"_s));
    QCOMPARE(hop.value(u"server"_s), QJsonValue(u"127.0.0.1"_s));
    QCOMPARE(hop.value(u"server_port"_s), QJsonValue(3100));
    QCOMPARE(hop.value(u"username"_s), QJsonValue(u"me"_s));
    QCOMPARE(hop.value(u"password"_s), QJsonValue(u"pw"_s));
    const QJsonObject xrayRule = front.config[u"route"_s][u"rules"_s][1].toObject();
    QCOMPARE(xrayRule.value(u"process_name"_s), QJsonValue(QJsonArray{u"xray.exe"_s, u"xray"_s}));
    QCOMPARE(xrayRule.value(u"outbound"_s), QJsonValue(u"direct"_s));
    QVERIFY(dnsRuleNames(front.config, u"edge.example"_s));
    QVERIFY(front.config.contains(u"experimental"_s));

    for (const CoreProcessSpec& process : plan.processes)
      QVERIFY(!listensOnAllAddresses(process.config));
  }

  void frontWithoutFullLoginOrHostName() {
    const Profile profile =
        profileFrom(R"({"protocol": "vless", "server": "203.0.113.9", "port": 443, "uuid": "u",
                                            "transport": {"type": "kcp"}, "tls": {}})");
    const AppSettings settings =
        settingsWith({{u"mode"_s, u"tun"_s}, {u"proxyUser"_s, u"me"_s}, {u"proxyPass"_s, QString()}});
    GenEnv env;
    const RunPlan plan = buildRunPlan(profile, settings, env);
    QCOMPARE(plan.processes.size(), 2);
    const QJsonObject front = plan.processes.at(1).config;
    const QJsonObject hop = front[u"outbounds"_s][0].toObject();
    QVERIFY(!hop.contains(u"username"_s));
    QVERIFY(!hop.contains(u"password"_s));
    QVERIFY(!dnsRuleNames(front, u"203.0.113.9"_s));
    // Without a known adapter nothing is bound.
    QVERIFY(!QJsonDocument(plan.processes.at(0).config).toJson().contains("sockopt"));
  }

  void unsupportedProfile_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");
    QTest::addRow("no core") << QByteArray(R"({"protocol": "mystery", "server": "s", "port": 1})")
                             << u"proxy"_s << u"Протокол «MYSTERY» не поддерживается"_s;
    QTest::addRow("transport Xray refuses")
        << QByteArray(
               R"({"protocol": "vless", "server": "s", "port": 1, "tls": {}, "transport": {"type": "h2"}})")
        << u"tun"_s << u"Транспорт «h2» не поддерживается ядром Xray"_s;
    QTest::addRow("Xray item of the wrong kind")
        << QByteArray(R"({"protocol": "vless", "server": "s", "port": 1,
                         "custom": {"core": "xray", "kind": "outbound", "json": {}}})")
        << u"tun"_s << u"Этот профиль запускается только на ядре sing-box"_s;
  }
  void unsupportedProfile() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, mode);
    QFETCH(QString, message);
    try {
      buildRunPlan(profileFrom(profile), settingsWith({{u"mode"_s, mode}}), connectionEnv());
      QFAIL("a plan was built");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, message);
    }
  }
};

DAVAD_TEST_MAIN(RunPlanTest)
#include "tst_runplan.moc"
