#include "gen/xray_custom.h"
#include "profilejson.h"
#include "testmain.h"

using namespace davad;
using namespace davad::gen;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kInbounds = R"("inbounds": [
    {"tag": "socks-in", "protocol": "socks"}, {"Tag": "http-in", "protocol": "HTTP"},
    {"tag": "dns-in", "protocol": "dokodemo-door"}, {"tag": "api", "protocol": "dokodemo-door"}])";

QJsonObject withInbounds(const QByteArray& routingRules) {
  return jsonObject("{" + kInbounds + R"(, "routing": {"rules": [)" + routingRules + "]}}");
}

}  // namespace

class XrayCustom : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void inboundTags_data() {
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QByteArray>("adapted");
    QTest::addRow("proxy inbound by string")
        << QByteArray(R"({"inboundTag": "socks-in", "outboundTag": "x"})")
        << QByteArray(R"({"inboundTag": ["mixed-in"], "outboundTag": "x"})");
    QTest::addRow("proxy inbound with an unknown tag")
        << QByteArray(R"({"inboundTag": ["http-in", "ghost"], "outboundTag": "x"})")
        << QByteArray(R"({"inboundTag": ["ghost", "mixed-in"], "outboundTag": "x"})");
    QTest::addRow("proxy and DNS inbounds")
        << QByteArray(R"({"inboundTag": ["dns-in", "socks-in", "mixed-in"], "outboundTag": "x"})")
        << QByteArray(R"({"inboundTag": ["mixed-in"], "outboundTag": "x"})");
    QTest::addRow("key in other letter case")
        << QByteArray(R"({"InboundTAG": ["socks-in"], "outboundTag": "x"})")
        << QByteArray(R"({"InboundTAG": ["mixed-in"], "outboundTag": "x"})");
    QTest::addRow("no foreign inbound") << QByteArray(R"({"inboundTag": ["ghost"], "outboundTag": "x"})")
                                        << QByteArray(R"({"inboundTag": ["ghost"], "outboundTag": "x"})");
    QTest::addRow("DNS inbound and an unknown tag")
        << QByteArray(R"({"inboundTag": ["dns-in", "ghost"], "outboundTag": "x"})")
        << QByteArray(R"({"inboundTag": ["dns-in", "ghost"], "outboundTag": "x"})");
    QTest::addRow("not a tag list") << QByteArray(R"({"inboundTag": 5, "outboundTag": "x"})")
                                    << QByteArray(R"({"inboundTag": 5, "outboundTag": "x"})");
  }
  void inboundTags() {
    QFETCH(QByteArray, rule);
    QFETCH(QByteArray, adapted);
    QJsonObject config = withInbounds(rule);
    sanitizeForeignXrayConfig(config, {u"mixed-in"_s});
    QCOMPARE(config, jsonObject(R"({"routing": {"rules": [)" + adapted + "]}}"));
  }

  // Moved to the local inbound, these rules would send all user traffic to
  // the DNS or API outbound.
  void rulesForOtherInboundsAreDropped_data() {
    QTest::addColumn<QByteArray>("rule");
    QTest::addRow("DNS inbound") << QByteArray(R"({"inboundTag": ["dns-in"], "outboundTag": "dns-out"})");
    QTest::addRow("DNS inbound by string")
        << QByteArray(R"({"inboundTag": "dns-in", "outboundTag": "dns-out"})");
    QTest::addRow("API and DNS inbounds")
        << QByteArray(R"({"inboundTag": ["api", "dns-in"], "outboundTag": "api"})");
    QTest::addRow("second spelling of the key")
        << QByteArray(R"({"inboundTag": ["socks-in"], "InboundTag": ["api"], "outboundTag": "api"})");
  }
  void rulesForOtherInboundsAreDropped() {
    QFETCH(QByteArray, rule);
    QJsonObject config = withInbounds(rule + R"(, {"domain": ["a.example"], "outboundTag": "direct"})");
    sanitizeForeignXrayConfig(config, {u"mixed-in"_s});
    QCOMPARE(config,
             jsonObject(R"({"routing": {"rules": [{"domain": ["a.example"], "outboundTag": "direct"}]}})"));
  }

  void wholeConfiguration() {
    QJsonObject config = jsonObject(readFixture(u"gen/fixtures/xray_foreign_in.json"_s));
    sanitizeForeignXrayConfig(config, {u"mixed-in"_s});
    const QJsonObject expected = jsonObject(readFixture(u"gen/fixtures/xray_foreign_out.json"_s));
    if (config != expected)
      qWarning("adapted: %s", QJsonDocument(config).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(config, expected);
  }

  void topLevelSpellings() {
    QJsonObject config = jsonObject(R"({"Routing": {"rules": []}, "DNS": {"servers": ["1.1.1.1"]},
        "dns": {"servers": ["8.8.8.8"]}, "outBounds": [], "OutBounds": [], "FakeDNS": [], "Reverse": {}})");
    sanitizeForeignXrayConfig(config, {u"mixed-in"_s});
    QCOMPARE(config,
             jsonObject(R"({"routing": {"rules": []}, "dns": {"servers": ["8.8.8.8"]}, "fakedns": []})"));
  }
};

DAVAD_TEST_MAIN(XrayCustom)
#include "tst_xraycustom.moc"
