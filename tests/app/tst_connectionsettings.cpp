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
    const AppSettings effective = connectionSettings(settings, generated, false);
    QCOMPARE(effective.proxyUser, effectiveUser);
    QCOMPARE(effective.allowLan, allowLan);
    QCOMPARE(effective.mode, mode);
    QCOMPARE(effective.mixedPort, settings.mixedPort);
  }

  void gvisorFallback_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<int>("mtu");
    QTest::addColumn<QString>("effectiveStack");
    QTest::addColumn<int>("effectiveMtu");
    QTest::addRow("tun, fallback lowers a big MTU")
        << u"tun"_s << true << u"system"_s << 9000 << u"gvisor"_s << 1500;
    QTest::addRow("tun, fallback keeps a small MTU")
        << u"tun"_s << true << u"mixed"_s << 1400 << u"gvisor"_s << 1400;
    QTest::addRow("tun, stored gvisor keeps its MTU")
        << u"tun"_s << true << u"gvisor"_s << 9000 << u"gvisor"_s << 9000;
    QTest::addRow("tun, no fallback") << u"tun"_s << false << u"system"_s << 9000 << u"system"_s << 9000;
    QTest::addRow("proxy ignores the fallback")
        << u"proxy"_s << true << u"system"_s << 9000 << u"system"_s << 9000;
  }
  void gvisorFallback() {
    QFETCH(QString, mode);
    QFETCH(bool, fallback);
    QFETCH(QString, stack);
    QFETCH(int, mtu);
    QFETCH(QString, effectiveStack);
    QFETCH(int, effectiveMtu);
    AppSettings settings;
    settings.mode = mode;
    settings.tunStack = stack;
    settings.tunMtu = mtu;
    const AppSettings effective = connectionSettings(settings, false, fallback);
    QCOMPARE(effective.tunStack, effectiveStack);
    QCOMPARE(effective.tunMtu, effectiveMtu);
  }
};

DAVAD_TEST_MAIN(ConnectionSettingsTest)
#include "tst_connectionsettings.moc"
