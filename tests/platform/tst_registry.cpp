#include <QDir>
#include <QFileInfo>

#include "damagedentry.h"
#include "platform/os/simcontrol.h"
#include "platform/programpath.h"
#include "platform/registry.h"
#include "platform/testhooks_p.h"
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

  // The toolkit reads a key's file whole, writes through a link at its name
  // and waits on a pipe there or at its lock file: such an entry, and a link
  // in place of a folder on the way, is set aside and the key starts empty.
  void damagedKeyFileIsSetAside_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    const QString file = u"registry/HKEY_CURRENT_USER/Software/Probe.ini"_s;
    const QString outside = m_root.path() + u"/../outside"_s;
    QTest::newRow("pipe at the file") << file << u"pipe"_s;
    QTest::newRow("pipe at its lock file") << file + u".lock"_s << u"pipe"_s;
    QTest::newRow("link to an endless device") << file << u"/dev/zero"_s;
    QTest::newRow("link to a file outside") << file << u"link:"_s + outside + u"/held.json"_s;
    QTest::newRow("link to a folder outside on the way")
        << u"registry/HKEY_CURRENT_USER"_s << u"link:"_s + outside;
    QTest::newRow("file past the bound") << file << QString(1 << 20, u'#') + u"\n"_s;
  }
  void damagedKeyFileIsSetAside() {
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    const QString outside = m_root.path() + u"/../outside"_s;
    QVERIFY(QDir(m_root.filePath(u"registry"_s)).removeRecursively() && QDir(outside).removeRecursively());
    QVERIFY(QDir().mkpath(outside) && QDir(m_root).mkpath(QFileInfo(entry).path()));
    QVERIFY(test::placeEntry(u"{}"_s, outside + u"/held.json"_s));
    QVERIFY(test::placeEntry(kind, m_root.filePath(entry)));

    const QString key = u"HKEY_CURRENT_USER\\Software\\Probe"_s;
    QVERIFY(!platform::registry(key)->contains(u"x"_s));
    platform::registry(key)->setValue(u"x"_s, 1);
    QCOMPARE(platform::registry(key)->value(u"x"_s).toInt(), 1);
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{u"held.json"_s});
    QFile held(outside + u"/held.json"_s);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(held.readAll(), "{}"_ba);
    const QFileInfo setAside(m_root.filePath(entry) + u".bad"_s);
    QVERIFY(setAside.exists() || setAside.isSymLink());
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
