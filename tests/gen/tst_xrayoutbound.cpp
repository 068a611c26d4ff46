#include "gen/errors.h"
#include "gen/xray_outbound.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::gen;
using namespace davad::test;
using namespace Qt::StringLiterals;

class XrayOutbound : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void wholeOutbounds_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QJsonObject>("outbound");
    const QJsonArray cases =
        QJsonDocument::fromJson(readFixture(u"gen/fixtures/xray_outbounds.json"_s)).array();
    QVERIFY(!cases.isEmpty());
    for (const QJsonValue& item : cases) {
      const QJsonObject entry = item.toObject();
      QTest::addRow("%s", qPrintable(entry.value(u"name"_s).toString()))
          << entry.value(u"profile"_s).toObject() << entry.value(u"outbound"_s).toObject();
    }
  }
  void wholeOutbounds() {
    QFETCH(QJsonObject, profile);
    QFETCH(QJsonObject, outbound);
    const QJsonObject built = xrayOutbound(Profile::fromJson(profile), u"proxy"_s);
    if (built != outbound)
      qWarning("built: %s", QJsonDocument(built).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(built, outbound);
  }

  void tagIsTheArgument() {
    const Profile profile = profileFrom(R"({"protocol": "socks", "server": "s", "port": 1})");
    QCOMPARE(xrayOutbound(profile, u"upstream"_s).value(u"tag"_s).toString(), u"upstream"_s);
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("message");
    const auto transport = [](const char* type) {
      return QByteArray(R"({"protocol": "vless", "server": "s", "port": 1, "transport": {"type": ")") + type +
             QByteArray(R"("}})");
    };
    for (const char* type : {"h2", "quic", "TCP", "", "raw", "http"})
      QTest::addRow("transport '%s'", type)
          << transport(type) << u"Транспорт «%1» не поддерживается ядром Xray"_s.arg(QLatin1String(type));
    QTest::addRow("http over TLS with quic")
        << QByteArray(
               R"({"protocol": "http", "server": "s", "port": 1, "tls": {}, "transport": {"type": "quic"}})")
        << u"Транспорт «quic» не поддерживается ядром Xray"_s;
    QTest::addRow("tuic") << QByteArray(R"({"protocol": "tuic", "server": "s", "port": 1})")
                          << u"Протокол «TUIC» не поддерживается ядром Xray"_s;
    QTest::addRow("hysteria v1") << QByteArray(R"({"protocol": "hysteria", "server": "s", "port": 1})")
                                 << u"Протокол «Hysteria» не поддерживается ядром Xray"_s;
    QTest::addRow("unlabelled id") << QByteArray(R"({"protocol": "mystery", "server": "s", "port": 1})")
                                   << u"Протокол «MYSTERY» не поддерживается ядром Xray"_s;
    QTest::addRow("shadowsocks plugin")
        << QByteArray(R"({"protocol": "shadowsocks", "server": "s", "port": 1, "pluginName": "obfs-local"})")
        << u"Плагины Shadowsocks не поддерживаются ядром Xray"_s;
    QTest::addRow("shadowsocks empty plugin")
        << QByteArray(R"({"protocol": "shadowsocks", "server": "s", "port": 1, "pluginName": ""})")
        << u"Плагины Shadowsocks не поддерживаются ядром Xray"_s;
  }
  void refusals() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, message);
    try {
      xrayOutbound(profileFrom(profile), u"proxy"_s);
      QFAIL("the profile was accepted");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, message);
    }
  }
};

DAVAD_TEST_MAIN(XrayOutbound)
#include "tst_xrayoutbound.moc"
