#include "app/settingsdiff.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class SettingsDiffTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void diff_data() {
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<QStringList>("changed");
    QTest::addRow("value already set") << QJsonObject{{u"logLevel"_s, u"warn"_s}} << QStringList();
    QTest::addRow("empty patch") << QJsonObject() << QStringList();
    QTest::addRow("unknown key") << QJsonObject{{u"colour"_s, u"red"_s}} << QStringList();
    QTest::addRow("invalid value reads as the default already set")
        << QJsonObject{{u"logLevel"_s, u"loud"_s}} << QStringList();
    QTest::addRow("invalid value reads as the default, which differs")
        << QJsonObject{{u"tunMtu"_s, u"big"_s}} << QStringList{u"tunMtu"_s};
    QTest::addRow("one key") << QJsonObject{{u"logLevel"_s, u"debug"_s}} << QStringList{u"logLevel"_s};
    QTest::addRow("list") << QJsonObject{{u"apps"_s, QJsonArray{u"a.exe"_s}}} << QStringList{u"apps"_s};
    QTest::addRow("same list") << QJsonObject{{u"apps"_s, QJsonArray{u"old.exe"_s}}} << QStringList();
  }
  void diff() {
    QFETCH(QJsonObject, patch);
    QFETCH(QStringList, changed);
    AppSettings before;
    before.tunMtu = 1500;
    before.apps = QStringList{u"old.exe"_s};
    QCOMPARE(changedSettingKeys(before, before.patched(patch)), changed);
  }

  void everyKeyIsCompared() {
    AppSettings before;
    AppSettings after;
    after.proxyUser = u"me"_s;
    after.proxyPass = u"secret"_s;
    after.autoStart = true;
    const QStringList changed = changedSettingKeys(before, after);
    for (const QString& key : {u"proxyUser"_s, u"proxyPass"_s, u"autoStart"_s})
      QVERIFY2(changed.contains(key), qPrintable(key));
    QVERIFY(!changed.contains(u"mode"_s));
  }

  void restart_data() {
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("activeMode");
    QTest::addColumn<bool>("restart");
    QTest::addRow("nothing") << QStringList() << u"tun"_s << false;
    QTest::addRow("log level") << QStringList{u"logLevel"_s} << u"proxy"_s << true;
    QTest::addRow("mode") << QStringList{u"mode"_s} << u"tun"_s << true;
    QTest::addRow("credentials") << QStringList{u"proxyUser"_s, u"proxyPass"_s} << u"proxy"_s << true;
    QTest::addRow("update interval") << QStringList{u"subUpdateHours"_s} << u"tun"_s << false;
    QTest::addRow("autostart and device headers")
        << QStringList{u"autoStart"_s, u"hwidEnabled"_s} << u"proxy"_s << false;
    QTest::addRow("apps in tun") << QStringList{u"apps"_s} << u"tun"_s << true;
    QTest::addRow("apps in proxy") << QStringList{u"apps"_s} << u"proxy"_s << false;
    QTest::addRow("app mode in tun") << QStringList{u"appMode"_s} << u"tun"_s << true;
    QTest::addRow("app mode without connection") << QStringList{u"appMode"_s} << QString() << false;
    QTest::addRow("tun stack in proxy") << QStringList{u"tunStack"_s} << u"proxy"_s << true;
  }
  void restart() {
    QFETCH(QStringList, changed);
    QFETCH(QString, activeMode);
    QFETCH(bool, restart);
    QCOMPARE(changeNeedsRestart(changed, activeMode), restart);
  }
};

DAVAD_TEST_MAIN(SettingsDiffTest)
#include "tst_settingsdiff.moc"
