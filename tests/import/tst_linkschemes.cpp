#include "import/links.h"
#include "json.h"
#include "model/errors.h"
#include "testmain.h"

#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// The written form of the link's profile in the group "sub"; empty, with the reason logged, when refused.
QJsonObject parsed(const QString& link) {
  try {
    const auto profile = parseLink(link, u"sub"_s);
    if (!profile)
      qWarning("not recognised as a link");
    return profile ? profile->toJson() : QJsonObject();
  } catch (const FormatError& e) {
    qWarning("refused: %s", qPrintable(e.message));
    return {};
  }
}

}  // namespace

class LinkSchemesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void refusals_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    QTest::addRow("trojan without password, before the port") << u"trojan://@h"_s << u"Trojan без пароля"_s;
    QTest::addRow("ss not base64") << u"ss://!!!"_s << u"Shadowsocks: не удалось разобрать ссылку"_s;
    QTest::addRow("ss credentials without colon")
        << u"ss://bWV0aG9k@h:1"_s << u"Shadowsocks: нет шифра/пароля"_s;
    QTest::addRow("ss older form without colon")
        << u"ss://YWJjQGg6MQ=="_s << u"Shadowsocks: нет шифра/пароля"_s;
    QTest::addRow("ss without port") << u"ss://YWVzLTEyOC1nY206cHc@h"_s << u"некорректный порт «»"_s;
    QTest::addRow("socks port comes first") << u"socks5://user:pass@h"_s << u"некорректный порт «»"_s;
    QTest::addRow("hysteria2 without port") << u"hy2://pw@h?obfs=salamander"_s << u"некорректный порт «»"_s;
    QTest::addRow("hysteria mode") << u"hysteria://h:443?protocol=faketcp"_s
                                   << u"Hysteria: режим «faketcp» не поддерживается (только udp)"_s;
    QTest::addRow("hysteria mode is case-sensitive")
        << u"hysteria://h:443?protocol=UDP"_s << u"Hysteria: режим «UDP» не поддерживается (только udp)"_s;
    QTest::addRow("hysteria port before mode")
        << u"hysteria://h?protocol=faketcp"_s << u"некорректный порт «»"_s;
    QTest::addRow("hysteria2 salamander without password")
        << u"hysteria2://pw@h:443?obfs=salamander&obfs-password="_s
        << u"Hysteria2: для обфускации salamander нужен пароль (obfs-password)"_s;
    QTest::addRow("hysteria2 unknown obfs") << u"hy2://pw@h:443?obfs=xplus&obfs-password=x"_s
                                            << u"Hysteria2: обфускация «xplus» не поддерживается"_s;
    QTest::addRow("tuic without uuid") << u"tuic://@h"_s << u"TUIC без UUID"_s;
    QTest::addRow("anytls without password") << u"anytls://@h"_s << u"AnyTLS без пароля"_s;
    QTest::addRow("naive without login") << u"naive+https://@h:443"_s << u"NaiveProxy без логина/пароля"_s;
    QTest::addRow("wireguard without private key")
        << u"wg://h:51820?publickey=P"_s << u"WireGuard: нужны приватный ключ и публичный ключ сервера"_s;
    QTest::addRow("wireguard without public key, before the port")
        << u"wireguard://priv@h"_s << u"WireGuard: нужны приватный ключ и публичный ключ сервера"_s;
    QTest::addRow("ssh without server") << u"ssh://root@:22"_s << u"в ссылке нет адреса сервера"_s;
  }
  void refusals() {
    QFETCH(QString, link);
    QFETCH(QString, message);
    try {
      parseLink(link, u"sub"_s);
      QFAIL("accepted");
    } catch (const FormatError& e) {
      QCOMPARE(e.message, message);
    }
  }

  // Each case lists some keys of the written profile; a null value means the key must be absent.
  void fields_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");

    QTest::addRow("trojan security none") << u"trojan://pw@h:443?security=none"_s << uR"({"tls":null})"_s;
    QTest::addRow("ss base64 user info")
        << u"ss://QUVTLTEyOC1HQ006UGFTcw@h:1"_s << uR"({"method":"aes-128-gcm","password":"PaSs"})"_s;
    QTest::addRow("ss percent-encoded user info")
        << u"ss://AES-128-GCM%3APaSs@h:1"_s << uR"({"method":"aes-128-gcm","password":"PaSs"})"_s;
    QTest::addRow("ss empty password") << u"ss://none:@h:1"_s << uR"({"method":"none","password":""})"_s;
    QTest::addRow("ss older form with / in base64")
        << u"ss://YWVzLTI1Ni1nY2060L/QsNGA0L7Qu9GMQDE5OC41MS4xMDAuNzo4Mzg4#Old"_s
        << uR"({"server":"198.51.100.7","port":8388,"method":"aes-256-gcm","password":"пароль","name":"Old"})"_s;
    QTest::addRow("ss older form, trailing slash, outer query ignored")
        << u"ss://YWVzLTI1Ni1nY2060L/QsNGA0L7Qu9GMQDE5OC41MS4xMDAuNzo4Mzg4/?plugin=obfs-local"_s
        << uR"({"server":"198.51.100.7","password":"пароль","pluginName":null})"_s;
    QTest::addRow("ss older form unpadded, ipv6")
        << u"ss://YWVzLTEyOC1nY206eEBbMjAwMTpkYjg6OjVdOjg0NDM"_s
        << uR"({"server":"2001:db8::5","port":8443,"name":"2001:db8::5:8443"})"_s;
    QTest::addRow("ss plugin without options")
        << u"ss://a:b@h:1?plugin=v2ray-plugin"_s << uR"({"pluginName":"v2ray-plugin","pluginOpts":null})"_s;
    QTest::addRow("ss plugin with empty options")
        << u"ss://a:b@h:1?plugin=simple-obfs%3B"_s << uR"({"pluginName":"obfs-local","pluginOpts":""})"_s;

    QTest::addRow("socks without credentials")
        << u"socks://h:1080"_s << uR"({"username":null,"password":null})"_s;
    QTest::addRow("socks user alone")
        << u"socks5://alice@h:1080"_s << uR"({"username":"alice","password":null})"_s;
    QTest::addRow("socks base64 credentials")
        << u"socks://dXNlcjpwYXNz@h:1080"_s << uR"({"username":"user","password":"pass"})"_s;
    QTest::addRow("socks password alone")
        << u"socks://:p%20w@h:1080"_s << uR"({"username":null,"password":"p w"})"_s;

    QTest::addRow("hysteria2 obfs none, no password")
        << u"hy2://@h:443?obfs=none&obfs-password=x"_s << uR"({"password":"","opts":null})"_s;
    QTest::addRow("hysteria2 obfs in capitals") << u"hy2://pw@h:443?obfs=Salamander&obfs-password=ob"_s
                                                << uR"({"opts":{"obfs":"salamander","obfsPassword":"ob"}})"_s;
    QTest::addRow("hysteria2 obfs NONE") << u"hy2://pw@h:443?obfs=NONE"_s << uR"({"opts":null})"_s;
    QTest::addRow("hysteria2 mport wins over the port list")
        << u"hy2://pw@h:443,2000-3000?mport=5000-6000"_s << uR"({"port":443,"opts":{"ports":"5000-6000"}})"_s;
    QTest::addRow("hysteria2 bandwidth with a unit dropped")
        << u"hy2://pw@h:443?upmbps=100Mbps&up=50&downmbps=0&down=80"_s << uR"({"opts":null})"_s;
    QTest::addRow("hysteria2 empty upmbps falls back to up")
        << u"hy2://pw@h:443?upmbps=&up=50&down=100000"_s << uR"({"opts":{"upMbps":50,"downMbps":100000}})"_s;
    QTest::addRow("hysteria2 sni before peer")
        << u"hy2://pw@h:443?peer=p.example&sni=s.example&allowInsecure=1"_s
        << uR"({"tls":{"sni":"s.example","insecure":true}})"_s;

    QTest::addRow("hysteria defaults")
        << u"hysteria://h:443?protocol=udp&up=5&down=5&upmbps=0&downmbps=100001"_s
        << uR"({"opts":{"upMbps":20,"downMbps":100}})"_s;
    QTest::addRow("hysteria auth wins over user info")
        << u"hysteria://user@h:443?auth=token"_s
        << uR"({"opts":{"authStr":"token","upMbps":20,"downMbps":100}})"_s;
    QTest::addRow("hysteria peer before sni, user info as auth")
        << u"hysteria://t%40k@h:443?sni=s.example&peer=p.example"_s
        << uR"({"tls":{"sni":"p.example"},)"
           uR"("opts":{"authStr":"t@k","upMbps":20,"downMbps":100}})"_s;

    QTest::addRow("tuic uuid alone, alpn blank")
        << u"tuic://uuid-1@h:443?alpn=%2C%20%2C&allow_insecure=0&insecure=1"_s
        << uR"({"uuid":"uuid-1","password":"","tls":{"alpn":["h3"]}})"_s;

    QTest::addRow("naive escaped colon stays in the user name")
        << u"naive+https://us%3Aer:p%3Aw@h:443"_s
        << uR"({"username":"us:er","password":"p:w","opts":null,"tls":{}})"_s;
    QTest::addRow("naive user without colon")
        << u"NAIVE+QUIC://alice@h:443"_s << uR"({"username":"alice","password":"","opts":{"quic":true}})"_s;

    QTest::addRow("ssh without user info") << u"ssh://h:22"_s << uR"({"username":"root","password":null})"_s;
    QTest::addRow("ssh empty user name")
        << u"ssh://:pw@h:22"_s << uR"({"username":"root","password":"pw"})"_s;
    QTest::addRow("ssh empty password") << u"ssh://bob:@h:22"_s << uR"({"username":"bob","password":""})"_s;

    QTest::addRow("wireguard keys from the query, defaults")
        << u"wireguard://h:51820?privateKey=K&peer=P&mtu=575&reserved=1,2,256"_s
        << uR"({"opts":{"privateKey":"K","peerPublicKey":"P","localAddress":["10.0.0.2/32"]}})"_s;
    QTest::addRow("wireguard user info wins over privatekey")
        << u"wg://U%2B@h:51820?privatekey=K&publickey=P&mtu=9001&reserved=1,2"_s
        << uR"({"opts":{"privateKey":"U+","peerPublicKey":"P","localAddress":["10.0.0.2/32"]}})"_s;
    QTest::addRow("wireguard mtu and reserved accepted")
        << u"wg://K@h:51820?publickey=P&mtu=1420&reserved=%201%2C2%20%2C3"_s
        << uR"({"opts":{"privateKey":"K","peerPublicKey":"P","localAddress":["10.0.0.2/32"],)"
           uR"("mtu":1420,"reserved":[1,2,3]}})"_s;
    QTest::addRow("wireguard bad mtu and reserved dropped")
        << u"wg://K@h:51820?publickey=P&mtu=-1&reserved=1,2,3,4"_s
        << uR"({"opts":{"privateKey":"K","peerPublicKey":"P","localAddress":["10.0.0.2/32"]}})"_s;
  }
  void fields() {
    QFETCH(QString, link);
    QFETCH(QString, expected);
    const QJsonObject actual = parsed(link);
    QVERIFY(!actual.isEmpty());
    const QJsonObject wanted = test::jsonObject(expected);
    QVERIFY(!wanted.isEmpty());
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
      if (it.value().isNull())
        QVERIFY2(!actual.contains(it.key()), qPrintable(it.key()));
      else
        QCOMPARE(actual.value(it.key()), it.value());
    }
  }

  // Only the scheme, the source and the id tell the two WireGuard schemes apart.
  void wireguardSchemesAgree() {
    QJsonObject wg = parsed(u"wg://K@h:51820?publickey=P#n"_s);
    QJsonObject full = parsed(u"wireguard://K@h:51820?publickey=P#n"_s);
    for (const QString& key : {u"id"_s, u"source"_s}) {
      QVERIFY(wg.take(key) != full.take(key));
    }
    QCOMPARE(wg, full);
  }

  // A VMess object is read in place unless it holds what only Qt's reader
  // decides; a key spelt with an escape sends the same object to Qt's reader,
  // and both roads must give the same profile.
  void vmessObjectReadsAsQtReadsIt_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("strings") << uR"({"v":"2","ps":" Н\u0430me\n ","add":"h","port":"443","id":"u","net":"ws",
        "host":" c ","path":"/w?e=1","tls":"tls","sni":"s\t","alpn":"h2,http/1.1","fp":"chrome"})"_s;
    QTest::newRow("numbers and flags") << uR"({"add":"h","port":443,"id":"u","aid":2.0,"tls":"tls",
        "allowInsecure":true,"skip-cert-verify":"1"})"_s;
    QTest::newRow("fractions and exponents")
        << uR"({"add":"h","port":4.43e2,"id":-0,"scy":1e300,"aid":-7,"tls":"tls","allowInsecure":1.0})"_s;
    QTest::newRow("nested values and nulls")
        << uR"({"add":"h","port":443,"id":["u",{"k":null}],"ps":{"b":1,"a":[]},
        "net":"grpc","path":null,"type":false,"authority":"a","x":{"y":[1,2,{"z":"w"}]}})"_s;
    QTest::newRow("blanks and empty texts")
        << u" \t\r\n{ \"add\" : \"h\" , \"port\":\"443\",\"id\":\"u\",\"ps\":\"\"} \n"_s;
  }
  void vmessObjectReadsAsQtReadsIt() {
    QFETCH(QString, json);
    const auto link = [](const QString& text) {
      return u"vmess://"_s + QString::fromLatin1(text.toUtf8().toBase64());
    };
    QString escaped = json;
    escaped.replace(u"\"add\""_s, u"\"\\u0061dd\""_s);
    QVERIFY(escaped != json);
    QJsonObject inPlace = parsed(link(json));
    QJsonObject byQt = parsed(link(escaped));
    QVERIFY(!inPlace.isEmpty());
    for (const QString& key : {u"id"_s, u"source"_s})
      QVERIFY(inPlace.take(key) != byQt.take(key));
    QCOMPARE(inPlace, byQt);
  }

  // A member the link does not use must still be JSON that Qt's reader takes.
  void vmessRefusedWhereQtRefusesIt() {
    for (const char* number : {"1e400", "-1e-25477599511627776", "[1e999]"}) {
      const QByteArray json = R"({"add":"h","port":443,"id":"u","x":)" + QByteArray(number) + '}';
      QVERIFY2(parsed(u"vmess://"_s + QString::fromLatin1(json.toBase64())).isEmpty(), number);
    }
  }
};

DAVAD_TEST_MAIN(LinkSchemesTest)
#include "tst_linkschemes.moc"
