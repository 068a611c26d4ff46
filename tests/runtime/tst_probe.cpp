#include "runtime/probe.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// A table row with broken JSON would compare two empty objects and pass.
QJsonDocument parsed(const char* json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    qFatal("bad JSON in a table row: %s", qPrintable(error.errorString()));
  return document;
}

QJsonObject object(const char* json) {
  return parsed(json).object();
}

}  // namespace

class Probe : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bindToInterface_data() {
    QTest::addColumn<CoreKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QJsonObject>("expected");

    const char* plain = R"({"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"a.example"}]}}],
                            "dns":{"servers":["1.1.1.1"]}})";
    QTest::addRow("sing-box unchanged")
        << CoreKind::SingBox << u"Ethernet"_s << object(plain) << object(plain);
    QTest::addRow("empty name unchanged") << CoreKind::Xray << QString() << object(plain) << object(plain);

    QTest::addRow("proxy outbounds bound, local ones kept")
        << CoreKind::Xray << u"Ethernet"_s
        << object(R"({"outbounds":[{"protocol":"vless"},{"tag":"no-protocol"},{"protocol":"BlackHole"},
                                    {"protocol":"dns"},{"protocol":"loopback"},"not an object"]})")
        << object(R"({"outbounds":[
              {"protocol":"vless","streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}},
              {"tag":"no-protocol","streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}},
              {"protocol":"BlackHole"},{"protocol":"dns"},{"protocol":"loopback"},"not an object"]})");

    QTest::addRow("key spellings kept or replaced")
        << CoreKind::Xray << u"Wi-Fi"_s
        << object(R"({"Outbounds":[{"protocol":"trojan","StreamSettings":{"network":"ws",
                        "sockopt":{"Interface":"old","DomainStrategy":"UseIP","mark":255}}}]})")
        << object(R"({"Outbounds":[{"protocol":"trojan","StreamSettings":{"network":"ws",
                        "sockopt":{"interface":"Wi-Fi","domainStrategy":"UseIPv4","mark":255}}}]})");

    QTest::addRow("socket options under a capital key")
        << CoreKind::Xray << u"Wi-Fi"_s
        << object(
               R"({"outbounds":[{"protocol":"vmess","streamSettings":{"SockOpt":{"domainStrategy":"AsIs"}}}]})")
        << object(R"({"outbounds":[{"protocol":"vmess","streamSettings":{"SockOpt":
                        {"interface":"Wi-Fi","domainStrategy":"UseIPv4"}}}]})");

    QTest::addRow("outbounds not an array: nothing, DNS included")
        << CoreKind::Xray << u"Ethernet"_s
        << object(R"({"outbounds":{"protocol":"vless"},"dns":{"servers":["1.1.1.1"]}})")
        << object(R"({"outbounds":{"protocol":"vless"},"dns":{"servers":["1.1.1.1"]}})");

    QTest::addRow("DNS pinned in front")
        << CoreKind::Xray << u"Ethernet"_s
        << object(R"({"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"a.example"}]}},
                                    {"protocol":"freedom"}],
                      "DNS":{"Servers":["1.1.1.1",{"address":"8.8.8.8"}]}})")
        << object(R"({"outbounds":[
              {"protocol":"vless","settings":{"vnext":[{"address":"a.example"}]},
               "streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}},
              {"protocol":"freedom","streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}}],
            "DNS":{"Servers":[{"address":"localhost","domains":["full:a.example"],"queryStrategy":"UseIPv4",
                               "skipFallback":true},"1.1.1.1",{"address":"8.8.8.8"}]}})");

    const char* emptyServers = R"({"outbounds":[{"protocol":"vless","settings":{"address":"a.example"},
                                     "streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}}],
                                   "dns":{"servers":[]}})";
    QTest::addRow("no DNS servers: no pin")
        << CoreKind::Xray << u"Ethernet"_s << object(emptyServers) << object(emptyServers);
    const char* onlyAddresses = R"({"outbounds":[{"protocol":"vless","settings":{"address":"1.2.3.4"},
                                      "streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}}],
                                    "dns":{"servers":["1.1.1.1"]}})";
    QTest::addRow("only IP servers: no pin")
        << CoreKind::Xray << u"Ethernet"_s << object(onlyAddresses) << object(onlyAddresses);
    const char* serversNotArray = R"({"outbounds":[{"protocol":"vless","settings":{"address":"a.example"},
                                       "streamSettings":{"sockopt":{"interface":"Ethernet","domainStrategy":"UseIPv4"}}}],
                                     "dns":{"servers":"1.1.1.1"}})";
    QTest::addRow("servers not an array: no pin")
        << CoreKind::Xray << u"Ethernet"_s << object(serversNotArray) << object(serversNotArray);
  }

  void bindToInterface() {
    QFETCH(CoreKind, kind);
    QFETCH(QString, name);
    QFETCH(QJsonObject, config);
    QFETCH(QJsonObject, expected);
    probe::bindToInterface(kind, config, name);
    QCOMPARE(config, expected);
  }

  void serverDomains_data() {
    QTest::addColumn<QJsonArray>("outbounds");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("one host among addresses") << parsed(R"([
             {"settings":{"vnext":[{"address":"host.example:443"}]}},
             {"settings":{"servers":[{"address":"  host.example  "}]}},
             {"settings":{"address":"192.0.2.1"}},
             {"settings":{"servers":[{"address":"[2001:db8::1]:443"}]}},
             {"settings":{"address":"2001:db8::2"}}])")
                                                     .array()
                                              << QStringList{u"host.example"_s};
    QTest::addRow("every place, in order")
        << parsed(R"([
             {"settings":{"address":"a.example","vnext":[{"address":"b.example"}],
                          "servers":[{"address":"c.example"}],"peers":[{"endpoint":"d.example:51820"}]}},
             {"settings":{"peers":[{"endpoint":"A.example"}]}},
             "not an object", {"settings":{"address":42}}, {"settings":{"Address":"e.example"}}])")
               .array()
        << QStringList{u"a.example"_s, u"b.example"_s, u"c.example"_s, u"d.example"_s, u"A.example"_s};
  }

  void serverDomains() {
    QFETCH(QJsonArray, outbounds);
    QFETCH(QStringList, expected);
    QCOMPARE(probe::serverDomains(outbounds), expected);
  }
};

DAVAD_TEST_MAIN(Probe)
#include "tst_probe.moc"
