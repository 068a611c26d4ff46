#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

// Configurations that a subscription can deliver and the cores accept, each
// the smallest that shows one way around the allow-list.

namespace {

QJsonObject parse(const QString& json) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
  if (parseError.error != QJsonParseError::NoError)
    qFatal("bad test JSON: %s", qPrintable(parseError.errorString()));
  return doc.object();
}

const QString xrayDnsMsg = u"Недопустимый адрес DNS-сервера Xray"_s;
const QString echMsg = u"Недопустимый адрес запроса ECH Xray"_s;
const QString urltestDirectMsg = u"Проверка urltest через исходящее direct запрещена"_s;

QString hostsMsg(const QString& key) {
  return u"Недопустимая запись hosts в DNS Xray: %1"_s.arg(key);
}
QString answerMsg(const QString& answer) {
  return u"Недопустимый ответ DNS sing-box: %1"_s.arg(answer);
}

// An Xray outbound whose TLS settings hold `members`.
QString xrayTls(const QString& members) {
  return u"{\"outbounds\": [{\"protocol\": \"vless\", \"streamSettings\": {\"security\": \"tls\", "
         "\"tlsSettings\": {%1}}}]}"_s.arg(members);
}

// An Xray outbound whose DNS mask sends its queries to `resolvers`.
QString xrayDnsMask(const QString& resolvers) {
  return u"{\"outbounds\": [{\"protocol\": \"vless\", \"streamSettings\": {\"finalmask\": {\"udp\": "
         "[{\"type\": \"xdns\", \"settings\": {\"resolvers\": %1}}]}}}]}"_s.arg(resolvers);
}

// A sing-box urltest group over a SOCKS server, probing its default target
// when `url` is empty, with the DNS rules `rules`.
QString urltestWithDnsRules(const QString& url, const QString& rules) {
  return u"{\"outbounds\": [{\"type\": \"urltest\", \"tag\": \"auto\", \"outbounds\": [\"s\"]%1}, "
         "{\"type\": \"socks\", \"tag\": \"s\", \"server\": \"203.0.113.5\", \"server_port\": 1080}], "
         "\"dns\": {\"rules\": [%2]}}"_s.arg(url.isEmpty() ? QString() : u", \"url\": \"%1\""_s.arg(url),
                                             rules);
}

}  // namespace

class Hostile : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Refused with the message, or cleaned to `cleaned` (when given) when the
  // message is empty.
  void verdict_data() {
    QTest::addColumn<CoreKind>("core");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cleaned");
    const CoreKind xray = CoreKind::Xray;
    const CoreKind singbox = CoreKind::SingBox;

    // The configuration's own name mapping must not aim probes at the local network.
    QTest::addRow("xray: hosts sends the probe target to the LAN")
        << xray
        << u"{\"observatory\": {\"probeUrl\": \"https://probe.example.com/204\"}, "
           "\"dns\": {\"hosts\": {\"probe.example.com\": \"192.168.1.10\"}}}"_s
        << hostsMsg(u"probe.example.com"_s) << QString();
    QTest::addRow("xray: hosts covers the default probe target by suffix")
        << xray
        << u"{\"observatory\": {\"subjectSelector\": [\"p\"]}, "
           "\"dns\": {\"hosts\": {\"domain:google.com\": \"127.0.0.1\"}}}"_s
        << hostsMsg(u"domain:google.com"_s) << QString();
    QTest::addRow("xray: one private address among public ones")
        << xray
        << u"{\"burstObservatory\": {\"pingConfig\": {\"connectivity\": \"http://check.example.org/\"}}, "
           "\"dns\": {\"hosts\": {\"FULL:check.example.org\": [\"8.8.8.8\", \"10.0.0.1\"]}}}"_s
        << hostsMsg(u"FULL:check.example.org"_s) << QString();
    QTest::addRow("xray: hosts sends an encrypted DNS server to a local name")
        << xray
        << u"{\"dns\": {\"servers\": [\"https://dns.example.net/dns-query\"], "
           "\"hosts\": {\"keyword:dns.example\": \"localhost\"}}}"_s
        << hostsMsg(u"keyword:dns.example"_s) << QString();
    QTest::addRow("xray: hosts by pattern to IPv6 loopback")
        << xray
        << u"{\"observatory\": {\"probeUrl\": \"https://a.example.com/\"}, "
           "\"dns\": {\"hosts\": {\"regexp:^a\\\\.\": \"::1\"}}}"_s
        << hostsMsg(u"regexp:^a\\."_s) << QString();
    QTest::addRow("xray: probe target mapped to a public address")
        << xray << u"{\"observatory\": {}, \"dns\": {\"hosts\": {\"www.google.com\": \"142.250.74.4\"}}}"_s
        << QString() << QString();
    QTest::addRow("xray: local mappings of other names and of data-file categories")
        << xray
        << u"{\"observatory\": {}, \"dns\": {\"hosts\": {\"router.example.com\": \"192.168.1.1\", "
           "\"geosite:category-ads-all\": \"127.0.0.1\"}}}"_s
        << QString() << QString();
    QTest::addRow("xray: local mapping without probes or encrypted DNS")
        << xray << u"{\"dns\": {\"hosts\": {\"www.google.com\": \"127.0.0.1\"}}}"_s << QString() << QString();
    QTest::addRow("xray: observatory probes through freedom")
        << xray
        << u"{\"outbounds\": [{\"tag\": \"direct\", \"protocol\": \"freedom\"}], "
           "\"observatory\": {\"subjectSelector\": [\"d\"]}}"_s
        << u"Проверка observatory через исходящее freedom запрещена"_s << QString();
    QTest::addRow("xray: burst observatory probes through Freedom")
        << xray
        << u"{\"outbounds\": [{\"tag\": \"proxy-direct\", \"protocol\": \"Freedom\"}], "
           "\"burstObservatory\": {\"subjectSelector\": [\"proxy\"]}}"_s
        << u"Проверка burstObservatory через исходящее freedom запрещена"_s << QString();
    QTest::addRow("xray: observatory selects only proxies")
        << xray
        << u"{\"outbounds\": [{\"tag\": \"proxy\", \"protocol\": \"vless\"}, "
           "{\"tag\": \"direct\", \"protocol\": \"freedom\"}], \"observatory\": {\"subjectSelector\": [\"proxy\"]}}"_s
        << QString() << QString();
    QTest::addRow("sing-box: a hosts server")
        << singbox
        << u"{\"dns\": {\"servers\": [{\"type\": \"hosts\", \"tag\": \"h\", "
           "\"predefined\": {\"www.gstatic.com\": \"127.0.0.1\"}}]}}"_s
        << u"Недопустимый тип DNS-сервера sing-box: hosts"_s << QString();
    QTest::addRow("sing-box: predefined answer for the default urltest target")
        << singbox
        << urltestWithDnsRules(QString(),
                               u"{\"domain_suffix\": [\"gstatic.com\"], \"action\": \"predefined\", "
                               "\"answer\": [\"www.gstatic.com. IN A 192.168.1.1\"]}"_s)
        << answerMsg(u"www.gstatic.com. IN A 192.168.1.1"_s) << QString();
    QTest::addRow("sing-box: predefined alias for an encrypted DNS server, any domain")
        << singbox
        << u"{\"dns\": {\"servers\": [{\"type\": \"https\", \"tag\": \"d\", \"server\": "
           u"\"dns.example.net\"}], "
           "\"rules\": [{\"query_type\": [\"A\"], \"action\": \"predefined\", "
           "\"answer\": \"dns.example.net. IN CNAME localhost.\"}]}}"_s
        << answerMsg(u"dns.example.net. IN CNAME localhost."_s) << QString();
    QTest::addRow("sing-box: predefined answer behind a rule set")
        << singbox
        << urltestWithDnsRules(u"https://cp.example.org/204"_s,
                               u"{\"rule_set\": [\"x\"], \"action\": \"predefined\", "
                               "\"answer\": [\"x. 60 IN AAAA fd00::1\"]}"_s)
        << answerMsg(u"x. 60 IN AAAA fd00::1"_s) << QString();
    QTest::addRow("sing-box: predefined local answer for other names")
        << singbox
        << urltestWithDnsRules(QString(),
                               u"{\"domain\": [\"ads.example\"], \"domain_keyword\": [\"track\"], "
                               "\"action\": \"predefined\", \"answer\": [\"ads.example. IN A 0.0.0.0\"]}"_s)
        << QString() << QString();
    QTest::addRow("sing-box: predefined public answer for the probe target")
        << singbox
        << urltestWithDnsRules(QString(),
                               u"{\"domain_keyword\": [\"gstatic\"], \"action\": \"predefined\", "
                               "\"answer\": [\"www.gstatic.com. IN A 142.250.74.3\"]}"_s)
        << QString() << QString();
    QTest::addRow("sing-box: urltest over direct")
        << singbox
        << u"{\"outbounds\": [{\"type\": \"urltest\", \"tag\": \"auto\", \"outbounds\": [\"direct\"]}, "
           "{\"type\": \"direct\", \"tag\": \"direct\"}]}"_s
        << urltestDirectMsg << QString();
    QTest::addRow("sing-box: urltest over a selector that holds direct")
        << singbox
        << u"{\"outbounds\": [{\"type\": \"urltest\", \"tag\": \"auto\", \"outbounds\": [\"group\"]}, "
           "{\"type\": \"selector\", \"tag\": \"group\", \"outbounds\": [\"s\", \"direct\"]}, "
           "{\"type\": \"socks\", \"tag\": \"s\", \"server\": \"203.0.113.5\", \"server_port\": 1080}, "
           "{\"type\": \"direct\", \"tag\": \"direct\"}]}"_s
        << urltestDirectMsg << QString();
    QTest::addRow("sing-box: selector offers direct beside urltest over proxies")
        << singbox
        << u"{\"outbounds\": [{\"type\": \"selector\", \"tag\": \"pick\", \"outbounds\": [\"auto\", "
           u"\"direct\"]}, "
           "{\"type\": \"urltest\", \"tag\": \"auto\", \"outbounds\": [\"s\"]}, "
           "{\"type\": \"socks\", \"tag\": \"s\", \"server\": \"203.0.113.5\", \"server_port\": 1080}, "
           "{\"type\": \"direct\", \"tag\": \"direct\"}]}"_s
        << QString() << QString();

    // Encrypted or "+local" DNS of Xray keeps to public servers, as sing-box does.
    for (const char* server :
         {"https://192.168.1.1/dns-query", "tcp+local://10.0.0.1:53", "quic+local://localhost",
          "HTTPS+LOCAL://[fd00::1]/dns-query", "h2c://127.0.0.1/dns-query"})
      QTest::addRow("xray: DNS server %s", server)
          << xray << u"{\"dns\": {\"servers\": [\"%1\"]}}"_s.arg(QLatin1String(server)) << xrayDnsMsg
          << QString();
    QTest::addRow("xray: DNS server object")
        << xray << u"{\"dns\": {\"servers\": [{\"address\": \"https://10.1.1.1/dns-query\"}]}}"_s
        << xrayDnsMsg << QString();
    for (const char* server :
         {"https://1.1.1.1/dns-query", "https+local://dns.google/dns-query", "192.168.1.1", "localhost"})
      QTest::addRow("xray: DNS server %s passes", server)
          << xray << u"{\"dns\": {\"servers\": [\"%1\"]}}"_s.arg(QLatin1String(server)) << QString()
          << QString();

    // ECH queries and the socket options of TLS.
    for (const char* query : {"cloudflare-ech.com+udp://192.168.1.1:53", "x+https://localhost/dns-query",
                              "udp://127.0.0.1:53", "x+tcp://[fe80::1]:53", "x+https://"})
      QTest::addRow("xray: ECH query %s", query)
          << xray << xrayTls(u"\"echConfigList\": \"%1\""_s.arg(QLatin1String(query))) << echMsg << QString();
    for (const char* list : {"cloudflare-ech.com+https://1.1.1.1/dns-query", "AEX+DQBBpQAgACB/base64"})
      QTest::addRow("xray: ECH list %s passes", list)
          << xray << xrayTls(u"\"echConfigList\": \"%1\""_s.arg(QLatin1String(list))) << QString()
          << QString();
    // The resolvers of a DNS mask, as the encrypted DNS servers.
    for (const char* resolver :
         {"example.com+udp://192.168.1.1:53", "udp://127.0.0.1:53", "10.0.0.1:53", "fd00::1",
          "x+tcp://[fe80::1]:53", "x+https://router.lan/dns-query", "udp://[64:ff9b:1::c0a8:101]:53", ""})
      QTest::addRow("xray: mask resolver \"%s\"", resolver)
          << xray << xrayDnsMask(u"[\"1.1.1.1\", \"%1\"]"_s.arg(QLatin1String(resolver))) << xrayDnsMsg
          << QString();
    QTest::addRow("xray: mask resolver as one text")
        << xray << xrayDnsMask(u"\"example.com+udp://192.168.1.1:53\""_s) << xrayDnsMsg << QString();
    QTest::addRow("xray: mask resolvers in a tcp mask, key in capitals")
        << xray
        << u"{\"outbounds\": [{\"protocol\": \"vless\", \"streamSettings\": {\"FinalMask\": {\"tcp\": "
           "[{\"settings\": {\"Resolvers\": [\"udp://[::1]:53\"]}}]}}}]}"_s
        << xrayDnsMsg << QString();
    for (const char* resolver : {"example.com+udp://1.1.1.1:53", "8.8.8.8", "8.8.4.4:53",
                                 "https://dns.google/dns-query", "[2606:4700:4700::1111]:53"})
      QTest::addRow("xray: mask resolver %s passes", resolver)
          << xray << xrayDnsMask(u"[\"%1\"]"_s.arg(QLatin1String(resolver))) << QString() << QString();
    QTest::addRow("xray: echSockopt filtered like sockopt")
        << xray
        << xrayTls(u"\"echSockopt\": {\"mark\": 255, \"interface\": \"eth0\", \"dialerProxy\": \"x\"}"_s)
        << QString()
        << u"{\"log\": {\"loglevel\": \"warning\"}, \"outbounds\": [{\"protocol\": \"vless\", "
           u"\"streamSettings\": "
           "{\"security\": \"tls\", \"tlsSettings\": {\"echSockopt\": {\"interface\": \"eth0\", "
           "\"dialerProxy\": \"x\"}}}}]}"_s;
    QTest::addRow("xray: sockopt deep in download settings")
        << xray
        << u"{\"outbounds\": [{\"protocol\": \"vless\", \"streamSettings\": {\"xhttpSettings\": {\"extra\": "
           "{\"downloadSettings\": {\"tlsSettings\": {\"EchSockopt\": {\"tcpMptcp\": true, \"mark\": 1}}}}}}}]}"_s
        << QString()
        << u"{\"log\": {\"loglevel\": \"warning\"}, \"outbounds\": [{\"protocol\": \"vless\", "
           u"\"streamSettings\": "
           "{\"xhttpSettings\": {\"extra\": {\"downloadSettings\": {\"tlsSettings\": {\"EchSockopt\": "
           "{\"tcpMptcp\": true}}}}}}}]}"_s;

    // Xray runs an inbound without a password unless "auth" is exactly "password".
    QTest::addRow("xray: auth spelled Password becomes password")
        << xray
        << u"{\"inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"0.0.0.0\", \"port\": 2080, "
           u"\"settings\": "
           "{\"Auth\": \"PassWord\", \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}]}}]}"_s
        << QString()
        << u"{\"log\": {\"loglevel\": \"warning\"}, \"inbounds\": [{\"protocol\": \"mixed\", \"listen\": "
           u"\"0.0.0.0\", "
           "\"port\": 2080, \"settings\": {\"Auth\": \"password\", \"accounts\": [{\"user\": \"u\", "
           "\"pass\": "
           "\"p\"}]}}]}"_s;
    QTest::addRow("xray: auth with a long s is no password")
        << xray
        << u"{\"inbounds\": [{\"protocol\": \"mixed\", \"listen\": \"0.0.0.0\", \"port\": 2080, "
           u"\"settings\": "
           "{\"auth\": \"pa\\u017F\\u017Fword\", \"accounts\": [{\"user\": \"u\", \"pass\": \"p\"}]}}]}"_s
        << u"Доступ из локальной сети Xray требует логин и пароль"_s << QString();

    // sing-box redirection and core control.
    QTest::addRow("sing-box: route-options rule with override_address")
        << singbox
        << u"{\"route\": {\"rules\": [{\"action\": \"route-options\", \"override_address\": \"192.168.1.1\"}]}}"_s
        << u"Поле override_address в правилах sing-box запрещено"_s << QString();
    QTest::addRow("sing-box: override_port inside a logical rule")
        << singbox
        << u"{\"route\": {\"rules\": [{\"type\": \"logical\", \"mode\": \"or\", \"outbound\": \"x\", "
           "\"rules\": [{\"domain\": [\"a.example\"], \"Override_Port\": 53}]}]}}"_s
        << u"Поле override_port в правилах sing-box запрещено"_s << QString();
    QTest::addRow("sing-box: direct outbound with override_address")
        << singbox
        << u"{\"outbounds\": [{\"type\": \"direct\", \"tag\": \"d\", \"override_address\": \"10.0.0.1\"}]}"_s
        << u"Поле override_address в исходящих sing-box запрещено"_s << QString();
    QTest::addRow("sing-box: Clash API with an empty secret")
        << singbox
        << u"{\"experimental\": {\"clash_api\": {\"external_controller\": \"127.0.0.1:9090\", \"secret\": \"\"}}}"_s
        << u"Clash API разрешён только с секретом"_s << QString();

    // Rules that the cleaning would leave without conditions.
    QTest::addRow("sing-box: route rule of a process path goes")
        << singbox
        << u"{\"route\": {\"rules\": [{\"process_path\": [\"C:\\\\x.exe\"], \"outbound\": \"direct\"}, "
           "{\"domain\": [\"a.example\"], \"outbound\": \"direct\"}]}}"_s
        << QString()
        << u"{\"log\": {\"level\": \"warn\", \"timestamp\": true}, \"inbounds\": [], \"outbounds\": [], "
           "\"route\": {\"rules\": [{\"domain\": [\"a.example\"], \"outbound\": \"direct\"}]}}"_s;
    QTest::addRow("sing-box: route rule that would lose one of two conditions goes")
        << singbox
        << u"{\"route\": {\"rules\": [{\"process_path\": [\"C:\\\\x.exe\"], \"network\": \"udp\", "
           "\"outbound\": \"direct\"}]}}"_s
        << QString()
        << u"{\"log\": {\"level\": \"warn\", \"timestamp\": true}, \"inbounds\": [], \"outbounds\": [], "
           "\"route\": {\"rules\": []}}"_s;
    QTest::addRow("sing-box: DNS rule of a process path goes")
        << singbox
        << u"{\"dns\": {\"rules\": [{\"process_path\": \"C:\\\\x.exe\", \"server\": \"local\"}]}}"_s
        << QString()
        << u"{\"log\": {\"level\": \"warn\", \"timestamp\": true}, \"inbounds\": [], \"outbounds\": [], "
           "\"dns\": {\"rules\": []}}"_s;
    QTest::addRow("xray: rule left without conditions goes, a written catch-all stays")
        << xray
        << u"{\"routing\": {\"rules\": [{\"someMatcher\": \"x\", \"type\": \"field\", \"outboundTag\": "
           u"\"direct\"}, "
           "{\"outboundTag\": \"proxy\"}]}}"_s
        << QString()
        << u"{\"log\": {\"loglevel\": \"warning\"}, \"routing\": {\"rules\": [{\"outboundTag\": \"proxy\"}]}}"_s;

    // Negation marks of hostile length are walked once.
    const QString marks(1'000'000, u'!');
    QTest::addRow("xray: a million marks before a drive path")
        << xray << u"{\"routing\": {\"rules\": [{\"domain\": [\"%1C:\\\\x\"]}]}}"_s.arg(marks)
        << u"Недопустимое значение в конфигурации Xray: %1"_s.arg(marks.left(60)) << QString();
    QTest::addRow("xray: a million marks before a category")
        << xray << u"{\"routing\": {\"rules\": [{\"domain\": [\"%1geosite:ru\"]}]}}"_s.arg(marks) << QString()
        << QString();
  }

  void verdict() {
    QFETCH(CoreKind, core);
    QFETCH(QString, json);
    QFETCH(QString, message);
    QFETCH(QString, cleaned);
    QJsonObject config = parse(json);
    QString error;
    QCOMPARE(sanitizeConfig(core, config, QString(), &error, nullptr), message.isEmpty());
    QCOMPARE(error, message);
    if (!cleaned.isEmpty())
      QCOMPARE(config, parse(cleaned));
  }
};

DAVAD_TEST_MAIN(Hostile)
#include "tst_hostile.moc"
