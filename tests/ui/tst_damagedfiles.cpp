#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "clientprocess.h"
#include "damagedentry.h"
#include "filecontent.h"
#include "testmain.h"
#include "uitestmain.h"

using namespace davad::test;
using namespace Qt::StringLiterals;

// The client started on a data folder with one damaged file beside its own:
// it starts, quits when asked, and moves what it cannot read out of the way.
class DamagedFilesTest : public QObject {
  Q_OBJECT

  static void startAndQuit(
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    davad::test::startAndQuit(QStringLiteral(DAVAD_CLIENT_EXE), environment);
  }

  static void verifySetAside(const QString& path) {
    QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).isFile());
    const QFileInfo setAside(path + u".bad"_s);
    QVERIFY(setAside.exists() || setAside.isSymLink());
  }

 private Q_SLOTS:
  void init() { prepareEnvironment(); }

  void unreadableStateIsSetAside_data() { addKindRows(unreadableSettingsKinds()); }
  void unreadableStateIsSetAside() {
    QFETCH(QString, kind);
    QVERIFY(placeEntry(kind, dataPath(u"state.ini"_s)));
    startAndQuit();
    verifySetAside(dataPath(u"state.ini"_s));
  }

  // The older per-user file is taken over only without a data folder of the
  // client's own: the client then keeps its files in the per-user places.
  void unreadableOlderStateIsSetAside_data() { unreadableStateIsSetAside_data(); }
  void unreadableOlderStateIsSetAside() {
    QFETCH(QString, kind);
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DAVAD_DATA_DIR"_s);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"share"_s));
    const QString older = home.filePath(u"config/VodevUVO/state.ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(older).path()));
    QVERIFY(placeEntry(kind, older));
    startAndQuit(environment);
    verifySetAside(older);
  }

  // Quitting writes the view state whatever lies where the toolkit would
  // have put its lock file.
  void lockBesideTheViewStateHoldsNothingUp_data() { addKindRows(lockFileKinds()); }
  void lockBesideTheViewStateHoldsNothingUp() {
    QFETCH(QString, kind);
    QVERIFY(placeEntry(kind, dataPath(u"ui.ini.lock"_s)));
    startAndQuit();
    QVERIFY(contentOf(dataPath(u"ui.ini"_s)).contains("[window]\ngeometry="));
  }

  // A view state linked to the store: quitting replaces the link and leaves
  // the store as the quit before wrote it.
  void viewStateLinkedToTheStoreLeavesTheStore() {
    startAndQuit();
    const QByteArray store = contentOf(dataPath(u"store.dat"_s));
    QVERIFY(!store.isEmpty());
    QVERIFY(QFile::remove(dataPath(u"ui.ini"_s)));
    QVERIFY(QFile::link(dataPath(u"store.dat"_s), dataPath(u"ui.ini"_s)));
    startAndQuit();
    QVERIFY(!contentOf(dataPath(u"store.dat"_s)).contains("[window]"));
    QVERIFY(contentOf(dataPath(u"store.dat"_s)).startsWith(store.left(6)));
    QVERIFY(!QFileInfo(dataPath(u"ui.ini"_s)).isSymLink());
  }
};

DAVAD_UI_TEST_MAIN(DamagedFilesTest)
#include "tst_damagedfiles.moc"
