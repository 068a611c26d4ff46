#include <QFile>
#include <QTemporaryDir>

#include "platform/autostart.h"
#include "platform/platformid.h"
#include "platform/registry.h"
#include "platform/testhooks_p.h"
#include "platform/urlscheme.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kRunKey = uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)"_s;
const QString kApprovedKey =
    uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)"_s;
const QStringList kSchemes{u"vodevuvo"_s, u"davad"_s};

// The switch Task Manager keeps for a logon entry: a state byte, three zero
// bytes and the time it was switched.
void setStartupSwitch(char state) {
  QByteArray record(12, '\0');
  record[0] = state;
  record[4] = '\x5a';
  platform::registry(kApprovedKey)->setValue(u"VodevUVO"_s, record);
}

std::unique_ptr<QSettings> schemeKey(const QString& scheme) {
  return platform::registry(uR"(HKEY_CURRENT_USER\Software\Classes\)"_s + scheme);
}

}  // namespace

class Registration : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_root;

  QString runFile() const {
    return m_root->path() +
           u"/registry/HKEY_CURRENT_USER/Software/Microsoft/Windows/CurrentVersion/Run.ini"_s;
  }

 private Q_SLOTS:
  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("DAVAD_SIM_ROOT", m_root->path().toUtf8());
    platform::testhooks::setProgramFilePath(u"/opt/Davad VPN/davad-vpn.exe"_s);
  }

  void cleanupTestCase() { platform::testhooks::setProgramFilePath({}); }

  void autoStartRunsTheQuotedProgram() {
    platform::setAutoStart(true);
    QCOMPARE(platform::registry(kRunKey)->value(u"VodevUVO"_s).toString(),
             u"\"/opt/Davad VPN/davad-vpn.exe\" --autostart"_s);
    QVERIFY(platform::isAutoStart());
    platform::setAutoStart(false);
    QVERIFY(!platform::registry(kRunKey)->contains(u"VodevUVO"_s));
    QVERIFY(!platform::isAutoStart());
  }

  // The entry stays in "Run" when the user switches it off in Task Manager;
  // Windows then skips it, and so must the setting.
  void autoStartFollowsTheUsersSwitch_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("on");
    QTest::newRow("no switch") << -1 << true;
    QTest::newRow("switched on") << 0x02 << true;
    QTest::newRow("switched off") << 0x03 << false;
    QTest::newRow("switched on again") << 0x06 << true;
    QTest::newRow("switched off again") << 0x07 << false;
  }

  void autoStartFollowsTheUsersSwitch() {
    QFETCH(int, state);
    QFETCH(bool, on);
    platform::setAutoStart(true);
    if (state >= 0)
      setStartupSwitch(static_cast<char>(state));
    QCOMPARE(platform::isAutoStart(), on);
  }

  void turningAutoStartOnClearsTheUsersSwitch() {
    platform::setAutoStart(true);
    setStartupSwitch(0x03);
    QVERIFY(!platform::isAutoStart());
    platform::setAutoStart(true);
    QVERIFY(platform::isAutoStart());
    QVERIFY(!platform::registry(kApprovedKey)->contains(u"VodevUVO"_s));
  }

  void turningAutoStartOffWhenOffChangesNothing() {
    platform::registry(kRunKey)->setValue(u"Other"_s, u"other.exe"_s);
    QFile before(runFile());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    platform::setAutoStart(false);
    QFile after(runFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
  }

  void urlSchemesOpenTheQuotedLink() {
    platform::registerUrlScheme();
    for (const QString& scheme : kSchemes) {
      const auto key = schemeKey(scheme);
      QCOMPARE(key->value(u"."_s).toString(), u"URL:Davad VPN"_s);
      QVERIFY(key->contains(u"URL Protocol"_s));
      QCOMPARE(key->value(u"URL Protocol"_s).toString(), QString());
      QCOMPARE(key->value(u"shell/open/command/."_s).toString(),
               u"\"/opt/Davad VPN/davad-vpn.exe\" \"%1\""_s);
    }
  }

  // A scheme whose command already runs this program is not written at all,
  // so a changed description survives; another program's path is replaced.
  void urlSchemesAreRewrittenOnlyForAnotherPath() {
    platform::registerUrlScheme();
    for (const QString& scheme : kSchemes) {
      const auto key = schemeKey(scheme);
      key->setValue(u"."_s, u"edited"_s);
      key->setValue(u"URL Protocol"_s, u"edited"_s);
    }
    platform::registerUrlScheme();
    for (const QString& scheme : kSchemes) {
      QCOMPARE(schemeKey(scheme)->value(u"."_s).toString(), u"edited"_s);
      QCOMPARE(schemeKey(scheme)->value(u"URL Protocol"_s).toString(), u"edited"_s);
    }

    platform::testhooks::setProgramFilePath(u"/home/user/Davad %2/davad-vpn.exe"_s);
    platform::registerUrlScheme();
    for (const QString& scheme : kSchemes) {
      const auto key = schemeKey(scheme);
      QCOMPARE(key->value(u"."_s).toString(), u"URL:Davad VPN"_s);
      QCOMPARE(key->value(u"URL Protocol"_s).toString(), QString());
      QCOMPARE(key->value(u"shell/open/command/."_s).toString(),
               u"\"/home/user/Davad %2/davad-vpn.exe\" \"%1\""_s);
    }
  }

  void platformIsWindows() { QCOMPARE(platform::platformId(), u"windows"_s); }
};

DAVAD_TEST_MAIN(Registration)
#include "tst_registration.moc"
