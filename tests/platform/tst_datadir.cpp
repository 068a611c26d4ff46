#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "damagedentry.h"
#include "platform/datadir.h"
#include "testmain.h"

using namespace davad::platform;
using namespace Qt::StringLiterals;

namespace {

const QString kOpenToOthers =
    u"в ней могут создавать, удалять и переименовывать файлы другие пользователи — закройте им доступ к ней"_s;

mode_t modeOf(const QString& path) {
  struct stat info {};
  return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

}  // namespace

class DataDirTest : public QObject {
  Q_OBJECT
  QByteArray m_saved;

 private Q_SLOTS:
  void init() { m_saved = qgetenv("DAVAD_DATA_DIR"); }
  void cleanup() { qputenv("DAVAD_DATA_DIR", m_saved); }

  void environmentWinsWhenNotEmpty() {
    qputenv("DAVAD_DATA_DIR", "/tmp/davad data");
    QCOMPARE(dataDirectory(), u"/tmp/davad data"_s);
    QCOMPARE(namedDataDirectory(), u"/tmp/davad data"_s);
  }

  void emptyOrMissingMeansTheUserLocation() {
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    qputenv("DAVAD_DATA_DIR", "");
    QCOMPARE(dataDirectory(), standard);
    QCOMPARE(namedDataDirectory(), QString());
    qunsetenv("DAVAD_DATA_DIR");
    QCOMPARE(dataDirectory(), standard);
  }

  // A missing folder is the user's alone from its creation, whatever the
  // process's mask lets others have; its missing parents are made too.
  void missingFolderIsMadeTheUsersAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("with its parent") << u"new/data"_s;
    QTest::addRow("named with a trailing separator") << u"data/"_s;
  }
  void missingFolderIsMadeTheUsersAlone() {
    QFETCH(QString, name);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString dir = scratch.filePath(name);
    const mode_t before = umask(0);
    const QString reason = prepareDataFolder(dir);
    umask(before);
    QCOMPARE(reason, QString());
    QCOMPARE(modeOf(dir), mode_t(0700));
  }

  // A folder that stands is used only when it is the user's and nobody else
  // may change its entries; it is never altered, and a refused one gets
  // nothing.
  void standingFolderMustBeTheUsersAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    QTest::addRow("closed to others") << u"folder"_s << 0700 << QString();
    QTest::addRow("readable by others") << u"folder"_s << 0755 << QString();
    QTest::addRow("a link to the user's folder") << u"link"_s << 0700 << QString();
    QTest::addRow("open to its group") << u"folder"_s << 0770 << kOpenToOthers;
    QTest::addRow("open to others") << u"folder"_s << 0702 << kOpenToOthers;
    QTest::addRow("open to all, sticky") << u"folder"_s << 01777 << kOpenToOthers;
    QTest::addRow("another user's") << u"foreign"_s << 0700 << u"она принадлежит другому пользователю"_s;
    QTest::addRow("a file") << u"file"_s << 0600
                            << u"папку не удалось создать (%1)"_s.arg(qt_error_string(EEXIST));
  }
  void standingFolderMustBeTheUsersAlone() {
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    if (kind == u"foreign"_s && geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString target = scratch.filePath(u"target"_s);
    if (kind == u"file"_s)
      QVERIFY(davad::test::placeEntry(kind, target));
    else
      QVERIFY(QDir().mkdir(target));
    QCOMPARE(chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    if (kind == u"foreign"_s)
      QCOMPARE(chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    const QString dir = kind == u"link"_s ? scratch.filePath(u"link"_s) : target;
    if (kind == u"link"_s)
      QVERIFY(QFile::link(target, dir));

    QCOMPARE(prepareDataFolder(dir), reason);
    QCOMPARE(modeOf(target), mode_t(mode));
    if (kind != u"file"_s)
      QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
  }
};

DAVAD_TEST_MAIN(DataDirTest)
#include "tst_datadir.moc"
