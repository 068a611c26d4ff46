#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>

#include "platform/os/folderpathhooks.h"

#include "damagedentry.h"
#include "filecontent.h"
#include "platform/datadir.h"
#include "platform/testhooks_p.h"
#include "testmain.h"

using namespace davad::platform;
using davad::test::modeOf;
using namespace Qt::StringLiterals;

namespace {

const QString kOpenToOthers =
    u"в ней могут создавать, удалять и переименовывать файлы другие пользователи — закройте им доступ к ней"_s;

QString foreignFolderText(const QString& path) {
  return u"папка %1 принадлежит другому пользователю"_s.arg(path);
}

QString openFolderText(const QString& path) {
  return u"папку %1 могут изменять другие пользователи — закройте им доступ к ней"_s.arg(path);
}

bool giveToAnother(const QString& path) {
  return lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// An expected reason with the scratch folder put in where it names one.
QString inScratch(const QString& reason, const QString& scratch) {
  return reason.contains(u"%1"_s) ? reason.arg(scratch) : reason;
}

bool isEmptyOrMissing(const QString& path) {
  return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

bool link(const QString& target, const QString& at) {
  return symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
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
  // process's mask lets others have; so are its missing parents, which
  // others could otherwise rename it out of.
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
    for (QString made = QDir::cleanPath(dir); made != QDir::cleanPath(scratch.path());
         made = QFileInfo(made).path())
      QCOMPARE(modeOf(made), mode_t(0700));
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
    QTest::addRow("a file") << u"file"_s << 0600 << u"на её месте лежит не папка"_s;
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

  // Whoever may rename entries in a folder above the data folder, or owns
  // one, or a link on the way, could move the user's folder away and put one
  // of theirs at its path. Such a path is refused naming the entry, and
  // nothing is made or written below it.
  void pathToTheFolderMustBeTheUsersAlone_data() {
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("standing");
    QTest::addColumn<QString>("reason");  // %1: the scratch folder
    QTest::addRow("above open to all") << u"above 0777"_s << true << openFolderText(u"%1/above"_s);
    QTest::addRow("above open to its group, folder missing")
        << u"above 0770"_s << false << openFolderText(u"%1/above"_s);
    QTest::addRow("above open to all, sticky") << u"above 01777"_s << true << QString();
    QTest::addRow("above readable by all") << u"above 0755"_s << false << QString();
    QTest::addRow("above another user's")
        << u"above foreign 0755"_s << true << foreignFolderText(u"%1/above"_s);
    QTest::addRow("above another user's, sticky, folder missing")
        << u"above foreign 01777"_s << false << foreignFolderText(u"%1/above"_s);
    QTest::addRow("a file above") << u"above file"_s << false << u"на месте папки %1/above лежит не папка"_s;
    QTest::addRow("the user's link above") << u"above link"_s << true << QString();
    QTest::addRow("another user's link above")
        << u"above link foreign"_s << true << u"ссылка %1/above принадлежит другому пользователю"_s;
    QTest::addRow("the user's link above, into an open folder")
        << u"above link open"_s << true << openFolderText(u"%1/open"_s);
    QTest::addRow("another user's link at its name, to the user's folder")
        << u"data link foreign"_s << true << u"на её месте ссылка другого пользователя"_s;
    QTest::addRow("the user's link at its name, to a folder in an open folder")
        << u"data link open"_s << true << openFolderText(u"%1/open"_s);
    QTest::addRow("the user's link at its name, to a folder open to all")
        << u"data link to"_s << true << openFolderText(u"%1/closed/data"_s);
  }
  void pathToTheFolderMustBeTheUsersAlone() {
    QFETCH(QString, plant);
    QFETCH(bool, standing);
    QFETCH(QString, reason);
    if (plant.contains(u"foreign"_s) && geteuid() != 0)
      QSKIP("only root can give an entry to another user");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString above = scratch.filePath(u"above"_s);
    const QString dir = above + u"/data"_s;
    // Where links lead: "open/real", a folder of the user's in a folder open to all.
    const QString real = scratch.filePath(u"open/real"_s);
    QVERIFY(QDir().mkpath(real + u"/data"_s));
    QCOMPARE(chmod(QFile::encodeName(scratch.filePath(u"open"_s)).constData(), 0777), 0);
    const QString closed = scratch.filePath(u"closed"_s);
    QVERIFY(QDir().mkpath(closed + u"/data"_s));
    const QStringList words = plant.split(u' ');
    const bool link = words.contains(u"link"_s);
    const bool foreign = words.contains(u"foreign"_s);
    if (words.value(1) == u"file"_s) {
      QVERIFY(davad::test::placeEntry(u"file"_s, above));
    } else if (words.first() == u"above"_s && link) {
      QVERIFY(QFile::link(words.contains(u"open"_s) ? real : closed, above));
    } else {
      QVERIFY(QDir().mkdir(above));
      if (words.first() == u"above"_s)
        QCOMPARE(chmod(QFile::encodeName(above).constData(), mode_t(words.last().toInt(nullptr, 8))), 0);
    }
    if (words.first() == u"data"_s) {
      const QString target = words.contains(u"open"_s) ? real + u"/data"_s : closed + u"/data"_s;
      QCOMPARE(chmod(QFile::encodeName(target).constData(), words.contains(u"to"_s) ? 0777 : 0700), 0);
      QVERIFY(QFile::link(target, dir));
    } else if (standing && !link) {
      QVERIFY(QDir().mkdir(dir));
    }
    if (foreign)
      QVERIFY(giveToAnother(words.first() == u"data"_s ? dir : above));

    QCOMPARE(prepareDataFolder(dir), inScratch(reason, scratch.path()));
    if (reason.isEmpty())
      return;
    // Nothing made or written where the path was refused.
    if (standing)
      QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    else
      QVERIFY(!QFileInfo::exists(dir));
  }

  // The path is walked as the system walks it: a link leads where it
  // points (relative to its own folder), ".." goes up from where a link
  // led, and the folder judged is where the client then keeps its files.
  void judgedFolderIsWhereTheSystemTakesThePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("judged");
    QTest::addRow("plain, with '.' and a trailing separator") << u"plain/./data/"_s << u"plain/data"_s;
    QTest::addRow("'..' after a link, in the folder it led to") << u"deep-link/../data"_s << u"deep/a/data"_s;
    QTest::addRow("a link relative to its folder") << u"relative-link/data"_s << u"deep/a/data"_s;
    QTest::addRow("a link to a link") << u"chain-link/data"_s << u"deep/a/b/data"_s;
    QTest::addRow("a link at its own name") << u"at-name-link"_s << u"deep/a/b"_s;
  }
  void judgedFolderIsWhereTheSystemTakesThePath() {
    QFETCH(QString, name);
    QFETCH(QString, judged);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(root + u"/deep/a/b"_s));
    QVERIFY(link(root + u"/deep/a/b"_s, root + u"/deep-link"_s));
    QVERIFY(link(u"deep/a"_s, root + u"/relative-link"_s));
    QVERIFY(link(u"deep-link"_s, root + u"/chain-link"_s));
    QVERIFY(link(u"chain-link"_s, root + u"/at-name-link"_s));
    QString found;
    QCOMPARE(prepareDataFolder(root + u'/' + name, &found), QString());
    QCOMPARE(found, root + u'/' + judged);
    QVERIFY(QFileInfo(found).isDir());
    // Nothing where the text alone would have put it.
    QVERIFY(!QFileInfo::exists(root + u"/data"_s));
  }

  // Whoever owns a link met on the way, a link reached through another
  // one among them, could lead the client's files anywhere: refused naming
  // it, before anything is made below it or where it leads.
  void foreignEntryMetOnTheWayIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");  // %1: the scratch folder
    QTest::addRow("a link to another user's link")
        << u"own-link/data"_s << u"ссылка %1/sticky/theirs принадлежит другому пользователю"_s;
    QTest::addRow("'..' after another user's link")
        << u"sticky/theirs-up/../data"_s << u"ссылка %1/sticky/theirs-up принадлежит другому пользователю"_s;
    QTest::addRow("the user's link into another user's folder")
        << u"into-foreign/data"_s << u"папка %1/foreign принадлежит другому пользователю"_s;
  }
  void foreignEntryMetOnTheWayIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (geteuid() != 0)
      QSKIP("only root can give an entry to another user");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    // "sticky" stands for /tmp; "real" is the user's, "foreign/sub" another user's.
    QVERIFY(QDir().mkpath(root + u"/sticky"_s) && QDir().mkpath(root + u"/real"_s) &&
            QDir().mkpath(root + u"/foreign/sub"_s));
    QCOMPARE(chmod(QFile::encodeName(root + u"/sticky"_s).constData(), 01777), 0);
    QCOMPARE(chmod(QFile::encodeName(root + u"/real"_s).constData(), 0700), 0);
    QVERIFY(giveToAnother(root + u"/foreign"_s) && giveToAnother(root + u"/foreign/sub"_s));
    QVERIFY(link(root + u"/real"_s, root + u"/sticky/theirs"_s) && giveToAnother(root + u"/sticky/theirs"_s));
    QVERIFY(link(root + u"/sticky/theirs"_s, root + u"/own-link"_s));
    QVERIFY(link(root + u"/foreign/sub"_s, root + u"/sticky/theirs-up"_s) &&
            giveToAnother(root + u"/sticky/theirs-up"_s));
    QVERIFY(link(root + u"/foreign"_s, root + u"/into-foreign"_s));

    QCOMPARE(prepareDataFolder(root + u'/' + name), reason.arg(root));
    for (const QString& untouched : {u"/real"_s, u"/foreign/sub"_s})
      QVERIFY2(isEmptyOrMissing(root + untouched), qPrintable(untouched));
    QCOMPARE(QDir(root + u"/foreign"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"sub"_s});
    QVERIFY(!QFileInfo::exists(root + u"/sticky/data"_s));
  }

  // Once judged, the data folder of the run stays where the path led then:
  // a link on it retargeted later leads the client nowhere new.
  void dataDirectoryStaysWhereItWasJudged() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(root + u"/first"_s) && QDir().mkpath(root + u"/second"_s));
    QVERIFY(link(root + u"/first"_s, root + u"/link"_s));
    qputenv("DAVAD_DATA_DIR", QFile::encodeName(root + u"/link/data"_s));
    QCOMPARE(dataDirectory(), root + u"/link/data"_s);
    QCOMPARE(prepareDataDirectory(), QString());
    QVERIFY(QFile::remove(root + u"/link"_s) && link(root + u"/second"_s, root + u"/link"_s));
    const QString kept = dataDirectory();
    QCOMPARE(prepareDataDirectory(), QString());
    const QString again = dataDirectory();
    davad::platform::testhooks::forgetDataDirectory();
    QCOMPARE(kept, root + u"/first/data"_s);
    QCOMPARE(again, kept);
    QVERIFY(isEmptyOrMissing(root + u"/second"_s));
  }

  // The folder the system names for the user's application data is the
  // user's on the system's word: what lies above it is not judged, so a
  // home its own group may write (a user private group) does not refuse the
  // default location. The same folder named is judged whole.
  void defaultLocationIsJudgedFromTheSystemsFolder() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    const QString home = root + u"/home"_s;
    QVERIFY(QDir().mkdir(home));
    QCOMPARE(chmod(QFile::encodeName(home).constData(), 0775), 0);
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/share"_s));
    qunsetenv("DAVAD_DATA_DIR");
    const QString reason = prepareDataDirectory();
    const QString judged = dataDirectory();
    davad::platform::testhooks::forgetDataDirectory();
    const QString named = prepareDataFolder(judged);
    qputenv("XDG_DATA_HOME", savedHome);
    QCOMPARE(reason, QString());
    QCOMPARE(judged, home + u"/share/"_s + QCoreApplication::applicationName());
    QCOMPARE(modeOf(home + u"/share"_s), mode_t(0700));
    QCOMPARE(modeOf(judged), mode_t(0700));
    QCOMPARE(named, openFolderText(home));
  }

  // The per-user settings folder is made and judged as the default data
  // folder is, from below the folder the system names for the user's
  // configuration, here in a home its own group may write: missing, it is
  // made the user's alone; open to others, it is refused.
  void perUserSettingsFolderIsJudgedFromTheSystemsFolder() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = QFileInfo(scratch.path()).canonicalFilePath() + u"/home"_s;
    QVERIFY(QDir().mkdir(home));
    QCOMPARE(chmod(QFile::encodeName(home).constData(), 0775), 0);
    const QString folder = home + u"/config/VodevUVO"_s;
    // The toolkit reads it once, at the first per-user settings path.
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/config"_s));
    const QString made = preparePerUserSettingsFolder();
    const QString judged = perUserSettingsFolder();
    const mode_t madeMode = modeOf(folder);
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0770), 0);
    const QString opened = preparePerUserSettingsFolder();
    davad::platform::testhooks::forgetDataDirectory();
    qputenv("XDG_CONFIG_HOME", savedHome);
    QCOMPARE(made, QString());
    QCOMPARE(judged, folder);
    QCOMPARE(madeMode, mode_t(0700));
    QCOMPARE(modeOf(home + u"/config"_s), mode_t(0700));
    QCOMPARE(opened, kOpenToOthers);
  }

  // A folder on the way that another user makes between the look for it and
  // its making is judged like any other.
  void folderMadeMeanwhileByAnotherIsRefused() {
    if (geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString above = scratch.filePath(u"above"_s);
    davad::os::testhooks::setBeforeCreate([&](const std::wstring& path) {
      if (path == above.toStdWString() && QDir().mkdir(above))
        giveToAnother(above);
    });
    const QString reason = prepareDataFolder(above + u"/data"_s);
    davad::os::testhooks::setBeforeCreate({});
    QCOMPARE(reason, foreignFolderText(above));
    QVERIFY(!QFileInfo::exists(above + u"/data"_s));
  }

  // A folder that cannot be judged is never taken for the user's: the
  // reason carries the system's own.
  void folderThatCannotBeJudgedIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");  // %1: the scratch folder
    const QString tooLong(NAME_MAX + 1, u'x');
    QTest::addRow("its own name too long")
        << tooLong << u"не удалось проверить, чья она (%1)"_s.arg(qt_error_string(ENAMETOOLONG));
    QTest::addRow("below a link that leads to itself")
        << u"loop/inner/data"_s
        << u"не удалось проверить ссылку %1/loop (%2)"_s.arg(u"%1"_s, qt_error_string(ELOOP));
  }
  void folderThatCannotBeJudgedIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY(QFile::link(scratch.filePath(u"loop"_s), scratch.filePath(u"loop"_s)));
    QCOMPARE(prepareDataFolder(scratch.filePath(name)), inScratch(reason, scratch.path()));
  }
};

DAVAD_TEST_MAIN(DataDirTest)
#include "tst_datadir.moc"
