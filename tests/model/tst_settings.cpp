#include "model/models.h"
#include "recordcases.h"

using namespace davad;
using namespace Qt::StringLiterals;

class SettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void defaultsWriteEveryKey() {
    const QJsonObject full = test::fixtureObject(u"settings_full.json"_s);
    QCOMPARE(AppSettings().toJson().keys(), full.keys());
    QCOMPARE(AppSettings::fromJson({}), AppSettings());
  }

  // Each case reads "in" and expects the written form of the defaults
  // changed by "out"; reading that form again must give the same record.
  void reading_data() { test::addInOutRows(u"settings_read.json"_s); }
  void reading() {
    QFETCH(QJsonObject, in);
    QFETCH(QJsonObject, out);
    const AppSettings read = AppSettings::fromJson(in);
    const QJsonObject written = read.toJson();
    QCOMPARE(written, test::overlaid(AppSettings().toJson(), out));
    QCOMPARE(AppSettings::fromJson(written), read);
  }

  // Each case patches the record read from "start" and expects the written
  // form of the defaults changed by "out".
  void patching_data() {
    QTest::addColumn<QJsonObject>("start");
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<QJsonObject>("out");
    const QJsonObject cases = test::fixtureObject(u"settings_patch.json"_s);
    for (auto it = cases.begin(); it != cases.end(); ++it) {
      const QJsonObject c = it.value().toObject();
      QTest::addRow("%s", qPrintable(it.key()))
          << c.value(u"start"_s).toObject() << c.value(u"patch"_s).toObject() << c.value(u"out"_s).toObject();
    }
  }
  void patching() {
    QFETCH(QJsonObject, start);
    QFETCH(QJsonObject, patch);
    QFETCH(QJsonObject, out);
    const AppSettings current = AppSettings::fromJson(start);
    QCOMPARE(current.patched(patch).toJson(), test::overlaid(AppSettings().toJson(), out));
  }

  void everyMemberFromItsKey() {
    const QJsonObject full = test::fixtureObject(u"settings_full.json"_s);
    AppSettings expected;
    expected.preferredCore = u"sing-box"_s;
    expected.mode = connmode::proxy;
    expected.mixedPort = 7890;
    expected.allowLan = true;
    expected.routing = routing::bypassLan;
    expected.rulesDirect = {u"example.ru"_s};
    expected.rulesProxy = {u"geosite:google"_s};
    expected.rulesBlock = {u"ads.example.com"_s};
    expected.dnsRemote = u"https://8.8.8.8/dns-query"_s;
    expected.dnsDirect = u"77.88.8.8"_s;
    expected.ipv6 = true;
    expected.tunStack = u"system"_s;
    expected.tunMtu = 1500;
    expected.logLevel = u"error"_s;
    expected.autoConnect = true;
    expected.autoStart = true;
    expected.startMinimized = true;
    expected.hwidEnabled = false;
    expected.subUserAgent = u"agent"_s;
    expected.subUpdateHours = 6;
    expected.language = u"en"_s;
    expected.appMode = appmode::include;
    expected.apps = {u"telegram.exe"_s};
    expected.proxyUser = u"user"_s;
    expected.proxyPass = u"pass"_s;

    const AppSettings read = AppSettings::fromJson(full);
    QCOMPARE(read, expected);
    QCOMPARE(read.toJson(), full);
  }
};

DAVAD_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
