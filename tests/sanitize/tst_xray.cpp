#include "json.h"
#include "sanitize/sanitize.h"
#include "sanitize/xray_p.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

bool run(QJsonObject& config, QString* error, QList<QString>* warnings = nullptr) {
  return sanitizeConfig(CoreKind::Xray, config, QString(), error, warnings);
}

const QString listenMsg = u"Недопустимый адрес прослушивания Xray"_s;
const QString portMsg = u"Недопустимый порт прослушивания Xray"_s;
const QString lanMsg = u"Доступ из локальной сети Xray требует логин и пароль"_s;
const QString redirectMsg = u"Поле redirect в исходящих Xray запрещено"_s;
const QString domainSocketMsg = u"Транспорт domainsocket в Xray запрещён"_s;
const QString kernelMsg = u"Поле kernelMode в исходящих Xray запрещено"_s;
const QString addressMsg = u"Недопустимый адрес исходящего Xray"_s;
const QString metricsMsg = u"Метрики Xray разрешены только на 127.0.0.1"_s;
const QString observatoryMsg = u"Недопустимый адрес проверки observatory"_s;
const QString burstMsg = u"Недопустимый адрес проверки burstObservatory"_s;
const QString connectivityMsg = u"Недопустимый адрес проверки burstObservatory.connectivity"_s;

QString valueMsg(const QString& text) {
  return u"Недопустимое значение в конфигурации Xray: %1"_s.arg(text);
}
QString protocolMsg(const QString& protocol) {
  return u"Недопустимый тип сервера Xray: %1"_s.arg(protocol);
}
QString inboundMsg(const QString& protocol) {
  return u"Недопустимый тип входа Xray: %1"_s.arg(protocol);
}

QString inbound(const QString& members) {
  return u"{\"inbounds\": [{\"protocol\": \"mixed\", %1}]}"_s.arg(members);
}
QString lan(const QString& settings) {
  return inbound(u"\"listen\": \"0.0.0.0\", \"port\": 2080, \"settings\": %1"_s.arg(settings));
}
QString outbound(const QString& members) {
  return u"{\"outbounds\": [{\"tag\": \"proxy\", %1}]}"_s.arg(members);
}
QString outboundAt(const QString& key, const QString& address) {
  return outbound(u"\"protocol\": \"vless\", \"settings\": {\"vnext\": [{\"%1\": %2}]}"_s.arg(key, address));
}
QString section(const QString& name, const QString& value) {
  return u"{\"%1\": %2}"_s.arg(name, value);
}
QString ruleDomain(const QString& domain) {
  return section(u"routing"_s,
                 u"{\"rules\": [{\"domain\": [%1], \"outboundTag\": \"direct\"}]}"_s.arg(domain));
}
QString pingConfig(const QString& members) {
  return section(u"burstObservatory"_s, u"{\"pingConfig\": {%1}}"_s.arg(members));
}

}  // namespace

class Xray : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // What the generator and the custom adapter produce runs as it stands.
  void clientConfigurations_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addRow("proxy mode") << u"xray_proxy.json"_s;
    QTest::addRow("LAN access with a login") << u"xray_lan.json"_s;
    QTest::addRow("behind the TUN front, bound outbounds") << u"xray_tun.json"_s;
    QTest::addRow("custom configuration") << u"xray_custom.json"_s;
  }
  void clientConfigurations() {
    QFETCH(QString, fixture);
    const QJsonObject original =
        QJsonDocument::fromJson(davad::test::readFixture(u"sanitize/fixtures/"_s + fixture)).object();
    QVERIFY(!original.isEmpty());
    QJsonObject config = original;
    QString error;
    QList<QString> warnings;
    QVERIFY2(run(config, &error, &warnings), qPrintable(error));
    QCOMPARE(warnings, QList<QString>());
    QCOMPARE(config, original);
  }

  void verdict_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");

    QTest::addRow("empty") << u"{}"_s << QString();
    QTest::addRow("too deep") << section(u"routing"_s, QString(65, u'[') + QString(65, u']'))
                              << u"Слишком глубокая вложенность конфигурации"_s;
    QTest::addRow("repeated key") << outbound(u"\"protocol\": \"vless\", \"Protocol\": \"vless\""_s)
                                  << u"Повторяющееся поле «protocol» в конфигурации"_s;
    QTest::addRow("unknown section is dropped before any check")
        << u"{\"api\": {\"tag\": \"api\", \"listen\": \"0.0.0.0:8080\"}, \"reverse\": {}}"_s << QString();

    QTest::addRow("loopback inbound, capital section")
        << u"{\"Inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"127.0.0.1\", \"port\": 1024}]}"_s
        << QString();
    QTest::addRow("socks inbound, capital section")
        << u"{\"InBounds\": [{\"protocol\": \"socks\"}]}"_s << inboundMsg(u"socks"_s);
    QTest::addRow("Mixed inbound") << u"{\"inbounds\": [{\"protocol\": \"Mixed\"}]}"_s
                                   << inboundMsg(u"Mixed"_s);
    QTest::addRow("inbound not an object") << u"{\"inbounds\": [7]}"_s << inboundMsg(QString());
    QTest::addRow("long inbound protocol cut to 40")
        << u"{\"inbounds\": [{\"protocol\": \"%1\"}]}"_s.arg(u"p"_s.repeated(50))
        << inboundMsg(u"p"_s.repeated(40));
    QTest::addRow("inbounds as object are not checked")
        << u"{\"inbounds\": {\"protocol\": \"dokodemo-door\"}}"_s << QString();
    for (const char* listen : {"\"localhost\"", "\" 127.0.0.1\"", "\"::1\"", "\"127.0.0.2\"", "null"})
      QTest::addRow("listen %s", listen)
          << inbound(u"\"listen\": %1, \"port\": 2080"_s.arg(QLatin1String(listen))) << listenMsg;
    QTest::addRow("no listen") << inbound(u"\"port\": 2080"_s) << listenMsg;
    QTest::addRow("port 65535") << inbound(u"\"listen\": \"127.0.0.1\", \"port\": 65535"_s) << QString();
    for (const char* port : {"1023", "65536", "1080.5", "\"2080\"", "null"})
      QTest::addRow("port %s", port) << inbound(u"\"listen\": \"127.0.0.1\", \"port\": %1"_s.arg(
                                            QLatin1String(port)))
                                     << portMsg;
    QTest::addRow("listen checked before port") << inbound(u"\"listen\": \"::\", \"port\": 1"_s) << listenMsg;
    QTest::addRow("lan with password account")
        << lan(u"{\"auth\": \"PASSWORD\", \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}]}"_s)
        << QString();
    QTest::addRow("lan without settings") << inbound(u"\"listen\": \"0.0.0.0\", \"port\": 2080"_s) << lanMsg;
    QTest::addRow("lan, noauth")
        << lan(u"{\"auth\": \"noauth\", \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}]}"_s) << lanMsg;
    QTest::addRow("lan, no accounts") << lan(u"{\"auth\": \"password\", \"accounts\": []}"_s) << lanMsg;
    QTest::addRow("lan, missing pass")
        << lan(u"{\"auth\": \"password\", \"accounts\": [{\"user\": \"u\"}]}"_s) << lanMsg;
    QTest::addRow("lan, numeric pass")
        << lan(u"{\"auth\": \"password\", \"accounts\": [{\"user\": \"u\", \"pass\": 1234}]}"_s) << lanMsg;
    QTest::addRow("lan, one good and one empty account")
        << lan(u"{\"auth\": \"password\", \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}, {\"user\": "
               u"\"v\", "
               "\"pass\": \"\"}]}"_s)
        << lanMsg;
    QTest::addRow("first failing inbound decides")
        << u"{\"inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"127.0.0.1\", \"port\": 80}, "
           "{\"protocol\": \"socks\"}]}"_s
        << portMsg;
    QTest::addRow("inbounds before outbounds")
        << u"{\"outbounds\": [{\"protocol\": \"tun\"}], \"inbounds\": [{\"protocol\": \"http\"}]}"_s
        << inboundMsg(u"http"_s);

    QTest::addRow("protocol in capitals") << outbound(u"\"protocol\": \"VLESS\""_s) << QString();
    for (const char* protocol : {"hysteria2", "tun", "xhttp", "Dokodemo-Door"})
      QTest::addRow("protocol %s", protocol)
          << outbound(u"\"protocol\": \"%1\""_s.arg(QLatin1String(protocol)))
          << protocolMsg(QString::fromLatin1(protocol).toLower());
    QTest::addRow("no protocol") << outbound(u"\"mux\": {}"_s) << protocolMsg(QString());
    QTest::addRow("outbound not an object") << u"{\"outbounds\": [\"freedom\"]}"_s << protocolMsg(QString());
    QTest::addRow("redirect of any value")
        << outbound(u"\"protocol\": \"freedom\", \"settings\": {\"redirect\": null}"_s) << redirectMsg;
    QTest::addRow("redirect outside settings")
        << outbound(u"\"protocol\": \"freedom\", \"Redirect\": 1"_s) << redirectMsg;
    QTest::addRow("dsSettings, empty")
        << outbound(u"\"protocol\": \"vless\", \"streamSettings\": {\"DSSettings\": {}}"_s)
        << domainSocketMsg;
    QTest::addRow("network domainsocket in capitals")
        << outbound(u"\"protocol\": \"vless\", \"streamSettings\": {\"network\": \"DomainSocket\"}"_s)
        << domainSocketMsg;
    QTest::addRow("network ds, the short name")
        << outbound(u"\"protocol\": \"vless\", \"streamSettings\": {\"network\": \"DS\"}"_s)
        << domainSocketMsg;
    QTest::addRow("kernelMode true")
        << outbound(u"\"protocol\": \"wireguard\", \"settings\": {\"kernelMode\": true}"_s) << kernelMsg;
    QTest::addRow("kernelMode false")
        << outbound(u"\"protocol\": \"wireguard\", \"settings\": {\"kernelMode\": false}"_s) << QString();
    QTest::addRow("kernelMode as text")
        << outbound(u"\"protocol\": \"wireguard\", \"settings\": {\"kernelMode\": \"true\"}"_s) << QString();
    for (const char* address : {"/run/xray.sock", "@xray", "\\\\pipe", "C:\\\\x", "c:/x", "//server/share",
                                " /tmp/s ", "a\\u0000b", "!C:/x"})
      QTest::addRow("address %s", address)
          << outboundAt(u"address"_s, u"\"%1\""_s.arg(QLatin1String(address))) << addressMsg;
    QTest::addRow("endpoint path") << outboundAt(u"Endpoint"_s, u"\"/var/run/wg\""_s) << addressMsg;
    QTest::addRow("server path deep")
        << outbound(
               u"\"protocol\": \"socks\", \"settings\": {\"servers\": [{\"users\": [{\"server\": \"@x\"}]}]}"_s)
        << addressMsg;
    for (const char* address : {"vpn.example.com", "2001:db8::1", "1:/x", "C:"})
      QTest::addRow("address %s passes", address)
          << outboundAt(u"address"_s, u"\"%1\""_s.arg(QLatin1String(address))) << QString();
    QTest::addRow("path under another key") << outboundAt(u"tag"_s, u"\"/run/xray.sock\""_s) << QString();
    QTest::addRow("path inside an address list")
        << outboundAt(u"address"_s, u"[\"/run/xray.sock\"]"_s) << QString();
    QTest::addRow("tree fault of outbound 0 beats protocol fault of outbound 1")
        << u"{\"outbounds\": [{\"protocol\": \"freedom\", \"settings\": {\"redirect\": \"1.1.1.1:53\"}}, "
           "{\"protocol\": \"tun\"}]}"_s
        << redirectMsg;
    QTest::addRow("protocol before tree in one outbound")
        << u"{\"outbounds\": [{\"protocol\": \"tun\", \"settings\": {\"redirect\": \"x\"}}]}"_s
        << protocolMsg(u"tun"_s);
    QTest::addRow("first member in key order decides")
        << outbound(
               u"\"protocol\": \"freedom\", \"settings\": {\"b\": {\"redirect\": 1}, \"a\": {\"kernelMode\": true}}"_s)
        << kernelMsg;
    QTest::addRow("outbound checked before its keys are dropped")
        << outbound(u"\"protocol\": \"freedom\", \"unknown\": {\"address\": \"/x\"}"_s) << addressMsg;

    QTest::addRow("metrics on 1024") << section(u"metrics"_s, u"{\"listen\": \"127.0.0.1:1024\"}"_s)
                                     << QString();
    QTest::addRow("metrics without listener") << section(u"metrics"_s, u"{\"tag\": \"m\"}"_s) << QString();
    QTest::addRow("metrics empty listener") << section(u"metrics"_s, u"{\"listen\": \"\"}"_s) << QString();
    QTest::addRow("metrics not an object") << section(u"metrics"_s, u"\"0.0.0.0:80\""_s) << QString();
    for (const char* listen : {"127.0.0.1:80", "0.0.0.0:9090", "127.0.0.1:100000", "localhost:9090"})
      QTest::addRow("metrics %s", listen)
          << section(u"metrics"_s, u"{\"Listen\": \"%1\"}"_s.arg(QLatin1String(listen))) << metricsMsg;
    QTest::addRow("metrics before string checks")
        << u"{\"metrics\": {\"listen\": \"0.0.0.0:1\"}, \"routing\": {\"rules\": [{\"domain\": [\"c:/x\"]}]}}"_s
        << metricsMsg;

    QTest::addRow("geoip:ru") << ruleDomain(u"\"geoip:ru\""_s) << QString();
    QTest::addRow("safe ext reference") << ruleDomain(u"\"ext:geosite_ru.dat:ru\""_s) << QString();
    QTest::addRow("ext to a parent folder")
        << ruleDomain(u"\"ext:../geo.dat:ru\""_s) << valueMsg(u"ext:../geo.dat:ru"_s);
    QTest::addRow("drive path in a rule") << ruleDomain(u"\"!C:\\\\geo\""_s) << valueMsg(u"!C:\\geo"_s);
    QTest::addRow("long value quoted with 60 characters")
        << ruleDomain(u"\"//%1\""_s.arg(u"s"_s.repeated(98))) << valueMsg(u"//"_s + u"s"_s.repeated(58));
    QTest::addRow("path-like key is quoted")
        << section(u"routing"_s, u"{\"balancers\": [{\"strategy\": {\"settings\": {\"C:/keys\": 1}}}]}"_s)
        << valueMsg(u"C:/keys"_s);
    QTest::addRow("dropped rule key is not checked")
        << section(u"routing"_s, u"{\"rules\": [{\"webhook\": \"C:/hook\"}]}"_s) << QString();
    QTest::addRow("dns server text") << section(u"dns"_s, u"{\"servers\": [\"D:\\\\dns\"]}"_s)
                                     << valueMsg(u"D:\\dns"_s);
    QTest::addRow("dns hosts value") << section(u"dns"_s, u"{\"hosts\": {\"a.example\": \"ext:x.txt:a\"}}"_s)
                                     << valueMsg(u"ext:x.txt:a"_s);
    QTest::addRow("routing checked before dns")
        << u"{\"dns\": {\"servers\": [\"c:/b\"]}, \"routing\": {\"rules\": [{\"ip\": [\"c:/a\"]}]}}"_s
        << valueMsg(u"c:/a"_s);
    QTest::addRow("observatory strings")
        << section(u"observatory"_s, u"{\"subjectSelector\": [\"//x\"]}"_s) << valueMsg(u"//x"_s);
    QTest::addRow("outbound strings are not value-checked")
        << u"{\"outbounds\": [{\"protocol\": \"freedom\", \"tag\": \"C:/x\"}]}"_s << QString();

    QTest::addRow("observatory public probe")
        << section(u"observatory"_s, u"{\"probeURL\": \"https://www.gstatic.com/generate_204\"}"_s)
        << QString();
    QTest::addRow("observatory numeric probe")
        << section(u"observatory"_s, u"{\"probeUrl\": 5}"_s) << QString();
    for (const char* url :
         {"http://127.0.0.1/", "https://192.168.1.1/x", "ftp://example.com/", "https://router/"})
      QTest::addRow("observatory %s", url)
          << section(u"observatory"_s, u"{\"probeUrl\": \"%1\"}"_s.arg(QLatin1String(url))) << observatoryMsg;
    QTest::addRow("strings before probe")
        << section(u"observatory"_s,
                   u"{\"probeUrl\": \"http://10.0.0.1/\", \"subjectSelector\": [\"c:/x\"]}"_s)
        << valueMsg(u"c:/x"_s);
    QTest::addRow("burst public") << pingConfig(
                                         u"\"destination\": \"https://cp.cloudflare.com/\", "
                                         "\"connectivity\": \"http://example.com/\""_s)
                                  << QString();
    QTest::addRow("burst destination private")
        << pingConfig(u"\"destination\": \"http://10.0.0.1/\""_s) << burstMsg;
    QTest::addRow("burst connectivity private")
        << pingConfig(
               u"\"destination\": \"https://cp.cloudflare.com/\", \"connectivity\": \"http://192.168.0.1/\""_s)
        << connectivityMsg;
    QTest::addRow("burst both bad") << pingConfig(
                                           u"\"destination\": \"http://localhost/\", "
                                           "\"connectivity\": \"http://192.168.0.1/\""_s)
                                    << burstMsg;
    QTest::addRow("observatory before burst")
        << u"{\"observatory\": {\"probeUrl\": \"http://10.0.0.1\"}, "
           "\"burstObservatory\": {\"pingConfig\": {\"destination\": \"http://10.0.0.1\"}}}"_s
        << observatoryMsg;
  }
  void verdict() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    QJsonObject config = test::jsonObject(json);
    QString error;
    const bool accepted = run(config, &error);
    QCOMPARE(error, message);
    QCOMPARE(accepted, message.isEmpty());
  }

  // Each row: the configuration and what one section looks like afterwards.
  void rewrite_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::addRow("inbound keys")
        << u"{\"Inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"127.0.0.1\", "
           "\"port\": 2080, \"streamSettings\": {}, \"Settings\": {\"udp\": true, "
           "\"allowTransparent\": true, \"accounts\": [{\"user\": \"u\", \"pass\": \"p\", "
           "\"level\": 0}, 5]}, \"sniffing\": {\"enabled\": true, \"destOverride\": "
           "[\"tls\"], \"excluded\": []}}]}"_s
        << u"Inbounds"_s
        << u"[{\"protocol\": \"mixed\", \"listen\": \"127.0.0.1\", \"port\": 2080, "
           "\"Settings\": {\"udp\": true, \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}, "
           "5]}, \"sniffing\": {\"enabled\": true, \"destOverride\": [\"tls\"]}}]"_s;
    QTest::addRow("inbounds as object")
        << u"{\"inbounds\": {\"x\": 1}}"_s << u"inbounds"_s << u"{\"x\": 1}"_s;
    QTest::addRow("outbound keys, reverse at every depth")
        << outbound(
               u"\"protocol\": \"vless\", \"sendThrough\": \"0.0.0.0\", \"settings\": {\"Reverse\": {}, "
               "\"vnext\": [{\"address\": \"a.example\", \"users\": [{\"id\": \"x\", \"reverse\": 1}]}]}, "
               "\"proxySettings\": {\"tag\": \"d\", \"x\": 1}, \"mux\": {\"enabled\": true, \"padding\": 1}"_s)
        << u"outbounds"_s
        << u"[{\"tag\": \"proxy\", \"protocol\": \"vless\", \"settings\": {\"vnext\": [{\"address\": "
           u"\"a.example\", "
           "\"users\": [{\"id\": \"x\"}]}]}, \"proxySettings\": {\"tag\": \"d\"}, \"mux\": {\"enabled\": true}}]"_s;
    QTest::addRow("stream settings and nested sockopt")
        << outbound(
               u"\"protocol\": \"vless\", \"streamSettings\": {\"network\": \"xhttp\", \"dsSettingz\": 1, "
               "\"tlsSettings\": {\"serverName\": \"s\"}, \"sockopt\": {\"interface\": \"eth0\", \"mark\": "
               "255, "
               "\"dialerProxy\": \"d\", \"tproxy\": \"redirect\"}, \"xhttpSettings\": {\"extra\": "
               "{\"downloadSettings\": [{\"SockOpt\": {\"mark\": 1, \"tcpNoDelay\": true}}]}}}"_s)
        << u"outbounds"_s
        << u"[{\"tag\": \"proxy\", \"protocol\": \"vless\", \"streamSettings\": {\"network\": \"xhttp\", "
           "\"tlsSettings\": {\"serverName\": \"s\"}, \"sockopt\": {\"interface\": \"eth0\", "
           "\"dialerProxy\": \"d\"}, "
           "\"xhttpSettings\": {\"extra\": {\"downloadSettings\": [{\"SockOpt\": {\"tcpNoDelay\": true}}]}}}}]"_s;
    QTest::addRow("sockopt as text")
        << outbound(u"\"protocol\": \"vless\", \"streamSettings\": {\"sockopt\": \"x\"}"_s) << u"outbounds"_s
        << u"[{\"tag\": \"proxy\", \"protocol\": \"vless\", \"streamSettings\": "
           "{\"sockopt\": \"x\"}}]"_s;
    QTest::addRow("routing rules and balancers")
        << section(u"routing"_s,
                   u"{\"domainStrategy\": \"AsIs\", \"script\": \"x\", \"rules\": [{\"outboundTag\": "
                   "\"d\", \"InboundTag\": [\"mixed-in\"], \"domain\": [\"geoip:ru\"], \"webhook\": "
                   "{}}, 7], \"balancers\": [{\"tag\": \"b\", \"selector\": [\"p\"], \"FallbackTag\": "
                   "\"f\", \"x\": 1, \"strategy\": {\"type\": \"random\", \"settings\": {\"any\": 1}, "
                   "\"y\": 2}}]}"_s)
        << u"routing"_s
        << u"{\"domainStrategy\": \"AsIs\", \"rules\": [{\"outboundTag\": \"d\", \"InboundTag\": "
           u"[\"mixed-in\"], "
           "\"domain\": [\"geoip:ru\"]}, 7], \"balancers\": [{\"tag\": \"b\", \"selector\": [\"p\"], "
           "\"FallbackTag\": "
           "\"f\", \"strategy\": {\"type\": \"random\", \"settings\": {\"any\": 1}}}]}"_s;
    QTest::addRow("dns servers")
        << section(u"dns"_s,
                   u"{\"servers\": [\"1.1.1.1\", {\"address\": \"8.8.8.8\", "
                   "\"allowUnexpectedIPs\": true}], \"hosts\": {\"a\": [\"b\"]}, "
                   "\"fakedns\": 1}"_s)
        << u"dns"_s
        << u"{\"servers\": [\"1.1.1.1\", {\"address\": \"8.8.8.8\"}], \"hosts\": {\"a\": "
           "[\"b\"]}}"_s;
    QTest::addRow("observatory") << section(u"observatory"_s, u"{\"probeInterval\": \"1m\", \"x\": 1}"_s)
                                 << u"observatory"_s << u"{\"probeInterval\": \"1m\"}"_s;
    QTest::addRow("burst observatory")
        << pingConfig(u"\"interval\": \"1m\", \"x\": 1"_s) << u"burstObservatory"_s
        << u"{\"pingConfig\": {\"interval\": \"1m\"}}"_s;
    QTest::addRow("policy")
        << section(u"policy"_s,
                   u"{\"levels\": {\"0\": {\"handshake\": 4, \"x\": 1}, \"1\": 5}, "
                   "\"system\": {\"statsOutboundUplink\": true, \"x\": 1}, \"y\": 2}"_s)
        << u"policy"_s
        << u"{\"levels\": {\"0\": {\"handshake\": 4}}, \"system\": {\"statsOutboundUplink\": "
           "true}}"_s;
    QTest::addRow("stats emptied") << section(u"Stats"_s, u"{\"x\": 1}"_s) << u"Stats"_s << u"{}"_s;
    QTest::addRow("stats of another type emptied") << section(u"stats"_s, u"[1]"_s) << u"stats"_s << u"{}"_s;
    QTest::addRow("metrics") << section(u"metrics"_s, u"{\"tag\": \"m\", \"x\": 1}"_s) << u"metrics"_s
                             << u"{\"tag\": \"m\"}"_s;
    QTest::addRow("fakedns object") << section(u"fakedns"_s, u"{\"IPPool\": \"198.18.0.0/15\", \"x\": 1}"_s)
                                    << u"fakedns"_s << u"{\"IPPool\": \"198.18.0.0/15\"}"_s;
    QTest::addRow("fakedns array") << section(u"fakedns"_s, u"[{\"poolSize\": 1, \"x\": 1}, 5]"_s)
                                   << u"fakedns"_s << u"[{\"poolSize\": 1}, {}]"_s;
  }
  void rewrite() {
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QJsonObject config = test::jsonObject(json);
    QString error;
    QVERIFY2(run(config, &error), qPrintable(error));
    QCOMPARE(config.value(name), test::jsonObject(u"{\"v\": %1}"_s.arg(expected)).value(u"v"_s));
  }

  void removals() {
    QJsonObject config = test::jsonObject(
        u"{\"fakedns\": \"198.18.0.0/15\", \"api\": {}, \"outbounds\": [{\"protocol\": "
        "\"freedom\", \"settings\": {\"cert_path\": \"x\", \"keyFile\": \"k\"}}]}"_s);
    QString error;
    QVERIFY2(run(config, &error), qPrintable(error));
    QCOMPARE(config,
             test::jsonObject(
                 u"{\"log\": {\"loglevel\": \"warning\"}, \"outbounds\": [{\"protocol\": \"freedom\", "
                 "\"settings\": {}}]}"_s));
  }

  // A refusal by the last check finds the earlier rewrites done, while the
  // scrub and the log rebuild, which come after every check, have not run.
  void refusalAfterRewrites() {
    QJsonObject config = test::jsonObject(
        u"{\"api\": {}, \"log\": {\"loglevel\": \"debug\", \"access\": \"a.log\"}, \"outbounds\": "
        "[{\"protocol\": \"freedom\", \"sendThrough\": \"x\", \"settings\": {\"keyFile\": \"k\"}}], "
        "\"burstObservatory\": {\"pingConfig\": {\"connectivity\": \"http://10.0.0.1/\"}}}"_s);
    QString error;
    QVERIFY(!run(config, &error));
    QCOMPARE(error, connectivityMsg);
    QCOMPARE(config,
             test::jsonObject(
                 u"{\"log\": {\"loglevel\": \"debug\", \"access\": \"a.log\"}, \"outbounds\": "
                 "[{\"protocol\": \"freedom\", \"settings\": {\"keyFile\": \"k\"}}], "
                 "\"burstObservatory\": {\"pingConfig\": {\"connectivity\": \"http://10.0.0.1/\"}}}"_s));
  }

  void log_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("level");
    QTest::addRow("debug") << u"{\"log\": {\"loglevel\": \"debug\"}}"_s << u"debug"_s;
    QTest::addRow("none") << u"{\"log\": {\"logLevel\": \"none\", \"access\": \"a.log\", \"dnsLog\": true}}"_s
                          << u"none"_s;
    QTest::addRow("capitals") << u"{\"log\": {\"loglevel\": \"DEBUG\"}}"_s << u"warning"_s;
    QTest::addRow("unknown") << u"{\"log\": {\"loglevel\": \"warn\"}}"_s << u"warning"_s;
    QTest::addRow("not text") << u"{\"log\": {\"loglevel\": 1}}"_s << u"warning"_s;
    QTest::addRow("no log") << u"{}"_s << u"warning"_s;
    QTest::addRow("capital Log") << u"{\"Log\": {\"loglevel\": \"error\", \"error\": \"e.log\"}}"_s
                                 << u"error"_s;
  }
  void log() {
    QFETCH(QString, json);
    QFETCH(QString, level);
    QJsonObject config = test::jsonObject(json);
    QString error;
    QVERIFY2(run(config, &error), qPrintable(error));
    QCOMPARE(config, QJsonObject({{u"log"_s, QJsonObject{{u"loglevel"_s, level}}}}));
  }

  void warningPaths() {
    QJsonObject config = test::jsonObject(
        u"{\"api\": {}, \"inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"127.0.0.1\", \"port\": 2080, "
        "\"tag\": \"in\", \"streamSettings\": {}, \"settings\": {\"udp\": true, \"clients\": [], "
        "\"accounts\": "
        "[{\"user\": \"u\", \"pass\": \"p\", \"email\": \"e\"}, {\"user\": \"v\", \"pass\": \"q\", "
        "\"level\": 1}]}, "
        "\"sniffing\": {\"enabled\": true, \"Excluded\": 1}}], "
        "\"outbounds\": [{\"protocol\": \"vless\", \"sendThrough\": \"x\", \"settings\": {\"vnext\": "
        "[{\"users\": "
        "[{\"Reverse\": 1}]}]}, \"streamSettings\": {\"sockopt\": {\"mark\": 1}, \"wsSettings\": "
        "{\"sockopt\": "
        "{\"tproxy\": \"off\"}}, \"bogus\": 1}, \"proxySettings\": {\"x\": 1}, \"mux\": {\"padding\": "
        "true}}], "
        "\"routing\": {\"script\": 1, \"rules\": [{\"webhook\": 1}], \"balancers\": [{\"x\": 1, "
        "\"strategy\": "
        "{\"y\": 1}}]}, \"dns\": {\"z\": 1, \"servers\": [{\"w\": 1}]}, \"observatory\": {\"a\": 1}, "
        "\"burstObservatory\": {\"b\": 1, \"pingConfig\": {\"c\": 1}}, \"policy\": {\"d\": 1, \"levels\": "
        "{\"0\": "
        "{\"e\": 1}, \"1\": 2}, \"system\": {\"f\": 1}}, \"metrics\": {\"g\": 1}, \"fakedns\": [{\"h\": 1}, 3]}"_s);
    QString error;
    QList<QString> warnings;
    QVERIFY2(run(config, &error, &warnings), qPrintable(error));
    const QList<QString> expected{
        u".api"_s,
        u"inbounds[0].streamSettings"_s,
        u"inbounds[0].settings.clients"_s,
        u"inbounds[0].settings.accounts.email"_s,
        u"inbounds[0].settings.accounts.level"_s,
        u"inbounds[0].sniffing.Excluded"_s,
        u"outbounds[0].sendThrough"_s,
        u"outbounds[0].settings.vnext[0].users[0].Reverse"_s,
        u"outbounds[0].streamSettings.bogus"_s,
        u"outbounds[0].streamSettings.sockopt.mark"_s,
        u"outbounds[0].streamSettings.wsSettings.sockopt.tproxy"_s,
        u"outbounds[0].proxySettings.x"_s,
        u"outbounds[0].mux.padding"_s,
        u"routing.script"_s,
        u"routing.rules[0].webhook"_s,
        u"routing.balancers[0].x"_s,
        u"routing.balancers[0].strategy.y"_s,
        u"dns.z"_s,
        u"dns.servers[0].w"_s,
        u"observatory.a"_s,
        u"burstObservatory.b"_s,
        u"burstObservatory.pingConfig.c"_s,
        u"policy.d"_s,
        u"policy.levels.0.e"_s,
        u"policy.system.f"_s,
        u"metrics.g"_s,
        u"fakedns[].h"_s,
    };
    QCOMPARE(warnings, expected);

    // What passed is clean: a second run changes nothing and drops nothing.
    QJsonObject again = config;
    warnings.clear();
    QVERIFY2(run(again, &error, &warnings), qPrintable(error));
    QCOMPARE(again, config);
    QCOMPARE(warnings, QList<QString>());
  }

  void looksLikePath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pathLike");
    QTest::addRow("drive backslash") << u"C:\\geo"_s << true;
    QTest::addRow("drive slash") << u"z:/geo"_s << true;
    QTest::addRow("drive alone") << u"C:"_s << false;
    QTest::addRow("negated drive") << u" ! !C:\\x"_s << true;
    QTest::addRow("unc") << u"\\\\host\\share"_s << true;
    QTest::addRow("double slash") << u"//host"_s << true;
    QTest::addRow("non-ASCII drive letter") << u"Ж:\\x"_s << false;
    QTest::addRow("digit drive") << u"1:/x"_s << false;
    QTest::addRow("domain") << u"domain:example.com"_s << false;
    QTest::addRow("unix path") << u"/etc/hosts"_s << false;
  }
  void looksLikePath() {
    QFETCH(QString, text);
    QFETCH(bool, pathLike);
    QCOMPARE(detail::looksLikePath(text), pathLike);
  }

  void isUnsafeExternal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unsafe");
    QTest::addRow("ext with tag") << u"ext:geoip.dat:ru"_s << false;
    QTest::addRow("ext-ip") << u"ext-ip:geoip.dat:ru"_s << false;
    QTest::addRow("capital file name") << u"EXT:GeoIP.DAT:ru"_s << false;
    QTest::addRow("negated") << u"!ext:geoip.dat:ru"_s << false;
    QTest::addRow("without tag") << u"ext:geoip.dat"_s << false;
    QTest::addRow("64 characters") << u"ext:%1.dat:x"_s.arg(u"a"_s.repeated(64)) << false;
    QTest::addRow("65 characters") << u"ext:%1.dat:x"_s.arg(u"a"_s.repeated(65)) << true;
    QTest::addRow("parent") << u"ext:..geo.dat:x"_s << true;
    QTest::addRow("slash") << u"ext:dir/geo.dat:x"_s << true;
    QTest::addRow("backslash") << u"ext-domain:C:\\geo.dat:x"_s << true;
    QTest::addRow("other ending") << u"ext:geo.txt:x"_s << true;
    QTest::addRow("empty name") << u"ext:.dat:x"_s << true;
    QTest::addRow("line feed in name") << u"ext:geo.dat\n:x"_s << true;
    QTest::addRow("geoip") << u"geoip:ru"_s << false;
    QTest::addRow("ext without colon") << u"extra.dat"_s << false;
  }
  void isUnsafeExternal() {
    QFETCH(QString, text);
    QFETCH(bool, unsafe);
    QCOMPARE(detail::isUnsafeExternal(text), unsafe);
  }
};

DAVAD_TEST_MAIN(Xray)
#include "tst_xray.moc"
