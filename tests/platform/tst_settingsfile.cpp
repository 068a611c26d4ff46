#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "damagedentry.h"
#include "filecontent.h"
#include "platform/replacefile.h"
#include "platform/settingsfile.h"
#include "testmain.h"

using davad::platform::SettingsFile;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;

  QString path(const QString& name) const { return m_dir->filePath(name); }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
  }

  // What the toolkit's INI writer left reads as texts that convert as before.
  void readsWhatTheToolkitWrote() {
    writeFile(path(u"state.ini"_s), "installId=abc\n\n[proxy]\nours=true\nport=8080\nprevServer=\"a,b\"\n");
    const SettingsFile file(path(u"state.ini"_s));
    QVERIFY(!file.wasUnreadable());
    QCOMPARE(file.value(u"proxy/ours"_s).toBool(), true);
    QCOMPARE(file.value(u"proxy/port"_s).toInt(), 8080);
    QCOMPARE(file.value(u"proxy/prevServer"_s).toString(), u"a,b"_s);
    QCOMPARE(file.value(u"installId"_s).toString(), u"abc"_s);
    QCOMPARE(file.childGroups(), QStringList{u"proxy"_s});
  }

  // A typed value would make the toolkit build anything the file says (a list
  // of 2^31 points here); a pipe blocks the reader, a device feeds it without
  // end. Each is moved aside as it is, and the values start empty.
  void unreadableFilesAreSetAside_data() {
    addKindRows(unreadableSettingsKinds());
    QTest::addRow("larger than a mebibyte") << u"ours=true\n"_s + QString(1 << 20, u';');
  }
  void unreadableFilesAreSetAside() {
    QFETCH(QString, kind);
    const QString name = path(u"state.ini"_s);
    QVERIFY(placeEntry(kind, name));
    const QFileInfo before(name);
    const bool wasLink = before.isSymLink();
    const bool wasFolder = before.isDir();

    SettingsFile file(name);
    QVERIFY(file.wasUnreadable());
    QCOMPARE(file.setAsideAs(), name + u".bad"_s);
    QVERIFY(file.keys().isEmpty());
    const QFileInfo setAside(name + u".bad"_s);
    QCOMPARE(setAside.isSymLink(), wasLink);
    QCOMPARE(setAside.isDir(), wasFolder);
    if (before.isFile() && !wasLink)
      QCOMPARE(contentOf(setAside.filePath()), kind.toUtf8());

    file.setValue(u"proxy/ours"_s, true);
    QVERIFY(file.sync());
    QCOMPARE(contentOf(name), "[proxy]\nours=true\n"_ba);
  }

  // A link at the name may lead to another of the client's files: a write
  // replaces the link and leaves that file alone.
  void writesReplaceALink() {
    writeFile(path(u"store.dat"_s), "theme=black\n");
    QVERIFY(QFile::link(path(u"store.dat"_s), path(u"ui.ini"_s)));
    SettingsFile file(path(u"ui.ini"_s), SettingsFile::Writes::OnEveryChange);
    QCOMPARE(file.value(u"theme"_s).toString(), u"black"_s);
    file.setValue(u"theme"_s, u"green"_s);
    QCOMPARE(contentOf(path(u"store.dat"_s)), "theme=black\n"_ba);
    QVERIFY(!QFileInfo(path(u"ui.ini"_s)).isSymLink());
    QCOMPARE(contentOf(path(u"ui.ini"_s)), "[General]\ntheme=green\n"_ba);

    QVERIFY(QFile::remove(path(u"ui.ini"_s)));
    QVERIFY(QFile::link(path(u"store.dat"_s), path(u"ui.ini"_s)));
    QVERIFY(davad::platform::replaceFile(path(u"ui.ini"_s), "replaced"));
    QCOMPARE(contentOf(path(u"store.dat"_s)), "theme=black\n"_ba);
    QCOMPARE(contentOf(path(u"ui.ini"_s)), "replaced"_ba);
  }

  // Nothing left beside the file holds a write up: no lock file is taken.
  void whatLiesBesideDoesNotHoldWritesUp_data() { addKindRows(lockFileKinds()); }
  void whatLiesBesideDoesNotHoldWritesUp() {
    QFETCH(QString, kind);
    QVERIFY(placeEntry(kind, path(u"ui.ini.lock"_s)));
    SettingsFile file(path(u"ui.ini"_s), SettingsFile::Writes::OnEveryChange);
    file.setValue(u"window/geometry"_s, QByteArray("\x01\x02", 2));
    QCOMPARE(contentOf(path(u"ui.ini"_s)), "[window]\ngeometry=@ByteArray(\\x1\\x2)\n"_ba);
  }

  // Written on sync only, and only what changed; a key takes its group along.
  void changesReachTheFileOnSync() {
    SettingsFile file(path(u"state.ini"_s));
    file.setValue(u"installId"_s, u"abc"_s);
    file.setValue(u"proxy/ours"_s, true);
    file.setValue(u"proxy/port"_s, 8080);
    QVERIFY(!QFileInfo::exists(path(u"state.ini"_s)));
    QVERIFY(file.sync());
    QCOMPARE(contentOf(path(u"state.ini"_s)),
             "[General]\ninstallId=abc\n\n[proxy]\nours=true\nport=8080\n"_ba);
    file.remove(u"proxy"_s);
    QVERIFY(file.sync());
    QCOMPARE(contentOf(path(u"state.ini"_s)), "[General]\ninstallId=abc\n"_ba);
  }

  // A name that cannot take a file fails the write, once and in bounded time.
  void aWriteThatCannotLandFails() {
    SettingsFile file(path(u"state.ini"_s));
    QVERIFY(QDir().mkpath(path(u"state.ini/held"_s)));
    file.setValue(u"proxy/ours"_s, true);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(u"Could not write %1; its changes are not saved"_s.arg(
                                           QDir::toNativeSeparators(path(u"state.ini"_s)))));
    QVERIFY(!file.sync());
    QVERIFY(!file.sync());
    QVERIFY(QFileInfo(path(u"state.ini/held"_s)).isDir());
  }
};

DAVAD_TEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
