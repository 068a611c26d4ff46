#include "json.h"
#include "sanitize/guards_p.h"
#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace davad;
using namespace davad::detail;
using namespace Qt::StringLiterals;

namespace {

// An object whose innermost value lies `levels` below the root.
QJsonValue nestedBelowRoot(int levels, const QJsonValue& innermost) {
  QJsonValue value = innermost;
  for (int i = 0; i < levels; ++i)
    value = (i % 2) ? QJsonValue(QJsonObject{{u"k"_s, value}}) : QJsonValue(QJsonArray{value});
  return value;
}

const QString tooDeep = u"Слишком глубокая вложенность конфигурации"_s;
const QString badKey = u"Недопустимое имя поля в конфигурации"_s;

}  // namespace

class Guards : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keyCheck_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    QTest::addRow("64 levels") << nestedBelowRoot(64, 1) << QString();
    QTest::addRow("65 levels, number") << nestedBelowRoot(65, 1) << tooDeep;
    QTest::addRow("65 levels, empty array") << nestedBelowRoot(65, QJsonArray()) << tooDeep;
    QTest::addRow("65 levels, empty object") << nestedBelowRoot(64, QJsonArray{QJsonObject()}) << tooDeep;
    QTest::addRow("tab") << test::jsonValue(u"{\"a\\tb\": 1}"_s) << badKey;
    QTest::addRow("non-ascii letter") << test::jsonValue(u"{\"ключ\": 1}"_s) << badKey;
    QTest::addRow("DEL") << test::jsonValue(u"{\"a\\u007f\": 1}"_s) << badKey;
    QTest::addRow("kelvin sign") << test::jsonValue(u"{\"\\u212aey\": 1}"_s) << badKey;
    QTest::addRow("empty key") << test::jsonValue(u"{\"\": 1}"_s) << QString();
    QTest::addRow("Type and type") << test::jsonValue(u"{\"Type\": 1, \"type\": 2}"_s)
                                   << u"Повторяющееся поле «type» в конфигурации"_s;
    QTest::addRow("same key in two objects")
        << test::jsonValue(u"[{\"Type\": 1}, {\"type\": 2}]"_s) << QString();
    QTest::addRow("repeated long key cut")
        << QJsonValue(QJsonObject{{u"A"_s.repeated(50), 1}, {u"a"_s.repeated(50), 2}})
        << u"Повторяющееся поле «%1» в конфигурации"_s.arg(u"a"_s.repeated(40));
    // Keys come in sorted order, so "a" with its bad inner key is met before "b".
    QTest::addRow("first offence wins")
        << test::jsonValue(u"{\"b\": {\"X\": 1, \"x\": 2}, \"a\": [{\"\\u00e9\": 1}]}"_s) << badKey;
    QTest::addRow("depth before later keys")
        << QJsonValue(
               QJsonObject{{u"a"_s, nestedBelowRoot(64, 1)}, {u"b"_s, QJsonObject{{u"C"_s, 1}, {u"c"_s, 2}}}})
        << tooDeep;
  }
  void keyCheck() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QString error;
    QCOMPARE(checkJsonKeys(value, &error, 0), message.isEmpty());
    QCOMPARE(error, message);
    QCOMPARE(checkJsonKeys(value, nullptr, 0), message.isEmpty());
  }

  void lookupIgnoresCase() {
    const QJsonObject object{{u"Server"_s, u"a"_s}, {u"port"_s, 1}};
    QCOMPARE(keyCI(object, u"server"_s), u"Server"_s);
    QCOMPARE(valueCI(object, u"server"_s), QJsonValue(u"a"_s));
    QVERIFY(keyCI(object, u"missing"_s).isNull());
    QVERIFY(valueCI(object, u"missing"_s).isUndefined());
    // Letters outside ASCII fold as the toolkit folds them: the kelvin sign is a "k".
    const QString kelvinKey = QChar(0x212A) + u"ey"_s;
    QCOMPARE(keyCI(QJsonObject{{kelvinKey, 1}}, u"key"_s), kelvinKey);
  }

  void listenAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("loopback") << u"127.0.0.1"_s << true;
    QTest::addRow("any") << u"0.0.0.0"_s << true;
    QTest::addRow("leading space") << u" 127.0.0.1"_s << false;
    QTest::addRow("localhost") << u"localhost"_s << false;
    QTest::addRow("::1") << u"::1"_s << false;
    QTest::addRow("::") << u"::"_s << false;
    QTest::addRow("127.0.0.2") << u"127.0.0.2"_s << false;
  }
  void listenAddress() {
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedListenAddress(address), allowed);
  }

  void loopbackListen_data() {
    QTest::addColumn<QString>("hostPort");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("1024") << u"127.0.0.1:1024"_s << true;
    QTest::addRow("65535") << u"127.0.0.1:65535"_s << true;
    QTest::addRow("1023") << u"127.0.0.1:1023"_s << false;
    QTest::addRow("65536") << u"127.0.0.1:65536"_s << false;
    QTest::addRow("no port") << u"127.0.0.1:"_s << false;
    QTest::addRow("six digits") << u"127.0.0.1:010800"_s << false;
    QTest::addRow("any address") << u"0.0.0.0:9090"_s << false;
    QTest::addRow("host name") << u"localhost:9090"_s << false;
    QTest::addRow("letters") << u"127.0.0.1:90a0"_s << false;
  }
  void loopbackListen() {
    QFETCH(QString, hostPort);
    QFETCH(bool, allowed);
    QCOMPARE(isLoopbackListen(hostPort), allowed);
  }

  void probeHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("isPublic");
    QTest::addRow("public v4") << u"8.8.8.8"_s << true;
    QTest::addRow("global v6") << u"2606:4700:4700::1111"_s << true;
    QTest::addRow("name") << u"cp.cloudflare.com"_s << true;
    QTest::addRow("name, trailing dots") << u"Example.COM.."_s << true;
    QTest::addRow("172.32 is public") << u"172.32.0.1"_s << true;
    for (const char* host : {"0.1.2.3",
                             "10.1.2.3",
                             "100.64.0.1",
                             "127.0.0.1",
                             "169.254.1.1",
                             "172.16.5.5",
                             "172.31.255.255",
                             "192.168.1.1",
                             "224.0.0.1",
                             "255.255.255.255",
                             "::",
                             "::1",
                             "fd00::1",
                             "fc00::1",
                             "fe80::1",
                             "ff02::1",
                             "64:ff9b::808:808",
                             "::ffff:192.168.1.1",
                             "::ffff:127.0.0.1",
                             "::127.0.0.1",
                             "2002:c0a8:101::1",
                             "240.0.0.1",
                             "127.1",
                             "0x7f.0.0.1",
                             "0300.0250.1.1",
                             "",
                             ".",
                             "router",
                             "router.",
                             "nas.lan",
                             "printer.home.arpa",
                             "PRINTER.HOME.ARPA.",
                             "localhost",
                             "my.LOCAL",
                             "box.corp"})
      QTest::addRow("%s", host) << QString::fromLatin1(host) << false;
  }
  void probeHost() {
    QFETCH(QString, host);
    QFETCH(bool, isPublic);
    QCOMPARE(isPublicProbeHost(host), isPublic);
  }

  void probeUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("isPublic");
    QTest::addRow("https") << u"https://cp.cloudflare.com/generate_204"_s << true;
    QTest::addRow("capital scheme, spaces") << u"  HTTP://www.gstatic.com/generate_204 "_s << true;
    QTest::addRow("ftp") << u"ftp://cp.cloudflare.com/"_s << false;
    QTest::addRow("file") << u"file:///C:/Windows/win.ini"_s << false;
    QTest::addRow("no host") << u"http:///generate_204"_s << false;
    QTest::addRow("private host") << u"http://192.168.1.1/"_s << false;
    QTest::addRow("encoded local name") << u"http://router%2Elan/"_s << false;
  }
  void probeUrl() {
    QFETCH(QString, url);
    QFETCH(bool, isPublic);
    QCOMPARE(isPublicProbeUrl(url), isPublic);
  }

  void scrubRemovesPrivilegedKeysEverywhere() {
    const QJsonValue input = test::jsonValue(
        uR"({
      "tls": {"server_name": "a.example", "certificate_path": "C:/x.pem", "Key_File": "k"},
      "list": [{"Cache_File": {"enabled": true}, "access": "log.txt", "keep": [{"log_dir": "d", "x": 1}]}],
      "path": "/ws", "filepath": "f", "dir": "d", "error": "e", "executable": "calc.exe"
    })"_s);
    const QJsonValue expected = test::jsonValue(
        uR"({
      "tls": {"server_name": "a.example"},
      "list": [{"keep": [{"x": 1}]}],
      "path": "/ws", "filepath": "f", "dir": "d"
    })"_s);
    QCOMPARE(scrub(input), expected);
    QCOMPARE(scrub(QJsonValue(5)), QJsonValue(5));
    QCOMPARE(scrub(QJsonObject{{QChar(0x212A) + u"eyFile"_s, 1}, {u"x"_s, 2}}), QJsonObject({{u"x"_s, 2}}));
  }

  void xrayPassesTheSharedGuards() {
    QJsonObject config = test::jsonValue(
                             uR"({"log": {"access": "C:/a.log", "loglevel": "warning"},
                                    "outbounds": [{"protocol": "freedom", "streamSettings": {"sockopt":
                                      {"tcpKeepAliveIdle": 30}, "tlsSettings": {"certificateFile": "x"}}}]})"_s)
                             .toObject();
    QString error;
    QVERIFY(sanitizeConfig(CoreKind::Xray, config, QString(), &error, nullptr));
    QCOMPARE(config,
             test::jsonValue(uR"({"log": {"loglevel": "warning"}, "outbounds": [{"protocol": "freedom",
                                "streamSettings": {"sockopt": {"tcpKeepAliveIdle": 30}, "tlsSettings": {}}}]})"_s)
                 .toObject());

    config = test::jsonValue(u"{\"Log\": {}, \"log\": {}}"_s).toObject();
    QVERIFY(!sanitizeConfig(CoreKind::Xray, config, QString(), &error, nullptr));
    QCOMPARE(error, u"Повторяющееся поле «log» в конфигурации"_s);
  }
};

DAVAD_TEST_MAIN(Guards)
#include "tst_guards.moc"
