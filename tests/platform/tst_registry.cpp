#include <QDir>
#include <QFileInfo>

#include "platform/os/simcontrol.h"
#include "platform/programpath.h"
#include "platform/testhooks_p.h"
#include "platform/registry.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class Registry : public QObject {
  Q_OBJECT
  // The stand-in root the test registration assigned.
  const QDir m_root{qEnvironmentVariable("DAVAD_SIM_ROOT")};

 private Q_SLOTS:
  void initTestCase() { QVERIFY(!qEnvironmentVariableIsEmpty("DAVAD_SIM_ROOT") && m_root.exists()); }

  void rootFollowsEnvironmentElseTempFolder() {
    QCOMPARE(QString::fromStdString(os::sim::root()), m_root.path());
    qunsetenv("DAVAD_SIM_ROOT");
    const QString fallback = QString::fromStdString(os::sim::root());
    qputenv("DAVAD_SIM_ROOT", m_root.path().toUtf8());
    QVERIFY(fallback.contains(u"davad-sim-"_s));
    QVERIFY(!fallback.startsWith(m_root.path()));
  }

  void keyIsOneIniFileBelowTheRoot() {
    const QString key = uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)"_s;
    {
      auto settings = platform::registry(key);
      settings->setValue(u"VodevUVO"_s, u"\"C:\\davad.exe\" --autostart"_s);
    }
    const QString file =
        m_root.path() + u"/registry/HKEY_CURRENT_USER/Software/Microsoft/Windows/CurrentVersion/Run.ini"_s;
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(platform::registry(key)->value(u"VodevUVO"_s).toString(), u"\"C:\\davad.exe\" --autostart"_s);
    QVERIFY(!platform::registry(key + u"Once"_s)->contains(u"VodevUVO"_s));
  }

  void keyCannotLeaveTheRoot() {
    platform::registry(uR"(HKEY_CURRENT_USER\..\..\escape)"_s)->setValue(u"x"_s, 1);
    QVERIFY(QFileInfo::exists(m_root.path() + u"/registry/HKEY_CURRENT_USER/escape.ini"_s));
  }

  void flagsAreMarkerFiles() {
    QVERIFY(!os::sim::flag("elevated"));
    os::sim::setFlag("elevated", true);
    QVERIFY(os::sim::flag("elevated"));
    QVERIFY(QFileInfo::exists(m_root.path() + u"/flags/elevated"_s));
    os::sim::setFlag("elevated", false);
    QVERIFY(!os::sim::flag("elevated"));
  }

  void programPathCanBeRedirected() {
    QCOMPARE(platform::programFilePath(), QCoreApplication::applicationFilePath());
    platform::testhooks::setProgramFilePath(u"/opt/davad/davad-vpn"_s);
    QCOMPARE(platform::programFilePath(), u"/opt/davad/davad-vpn"_s);
    QCOMPARE(platform::programDirPath(), u"/opt/davad"_s);
    platform::testhooks::setProgramFilePath({});
    QCOMPARE(platform::programDirPath(), QCoreApplication::applicationDirPath());
  }
};

DAVAD_TEST_MAIN(Registry)
#include "tst_registry.moc"
