#include "app/connectionsettings.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class ConnectionSettingsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void loginRules_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("effectiveUser");
    QTest::addColumn<bool>("allowLan");
    QTest::addRow("proxy, generated login dropped")
        << u"proxy"_s << true << u"davad"_s << u"abc"_s << QString() << false;
    QTest::addRow("tun, generated login kept")
        << u"tun"_s << true << u"davad"_s << u"abc"_s << u"davad"_s << true;
    QTest::addRow("proxy, own login kept")
        << u"proxy"_s << false << u"me"_s << u"secret"_s << u"me"_s << true;
    QTest::addRow("no password, no LAN") << u"proxy"_s << false << u"me"_s << QString() << u"me"_s << false;
    QTest::addRow("no user, no LAN") << u"tun"_s << false << QString() << u"secret"_s << QString() << false;
  }
  void loginRules() {
    QFETCH(QString, mode);
    QFETCH(bool, generated);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, effectiveUser);
    QFETCH(bool, allowLan);
    AppSettings settings;
    settings.mode = mode;
    settings.allowLan = true;
    settings.proxyUser = user;
    settings.proxyPass = pass;
    const AppSettings effective = connectionSettings(settings, generated);
    QCOMPARE(effective.proxyUser, effectiveUser);
    QCOMPARE(effective.allowLan, allowLan);
    QCOMPARE(effective.mode, mode);
    QCOMPARE(effective.mixedPort, settings.mixedPort);
  }
};

DAVAD_TEST_MAIN(ConnectionSettingsTest)
#include "tst_connectionsettings.moc"
