#include "damagedentry.h"
#include "filecontent.h"
#include "platform/direntry.h"
#include "platform/os/folderpathhooks.h"
#include "testmain.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

using namespace davad;
using namespace Qt::StringLiterals;
using platform::OwnFolder;

namespace {

bool isPresent(const QString& path) {
  const QFileInfo entry(path);
  return entry.exists() || entry.isSymLink();
}

}  // namespace

class DirEntryTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;

  QString path(const QString& name) const { return m_dir->filePath(name); }

  // Puts `kind` at `at`: what placeEntry puts, or a link to the folder
  // "elsewhere" (holding a file of its own) or to nothing.
  bool place(const QString& kind, const QString& at) {
    if (kind == u"link to a folder"_s)
      return QFile::link(path(u"elsewhere"_s), at);
    if (kind == u"dangling link"_s)
      return QFile::link(path(u"gone"_s), at);
    return test::placeEntry(kind, at);
  }

  void addBlockingRows() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind :
         {u"file"_s, u"pipe"_s, u"/dev/zero"_s, u"link to a folder"_s, u"dangling link"_s})
      QTest::addRow("%s", qPrintable(kind)) << kind;
  }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(u"elsewhere"_s)));
    QFile held(path(u"elsewhere/held.json"_s));
    QVERIFY(held.open(QIODevice::WriteOnly) && held.write("not ours") == 8);
  }

  // The entry goes, never what a link names; a real folder stays.
  void removeEntryTakesTheEntryOnly_data() { addBlockingRows(); }
  void removeEntryTakesTheEntryOnly() {
    QFETCH(QString, kind);
    QVERIFY(place(kind, path(u"entry"_s)));
    QVERIFY(platform::removeEntry(path(u"entry"_s)));
    QVERIFY(!isPresent(path(u"entry"_s)));
    QCOMPARE(test::contentOf(path(u"elsewhere/held.json"_s)), "not ours"_ba);
    QVERIFY(platform::removeEntry(path(u"entry"_s)));

    QVERIFY(!platform::removeEntry(path(u"elsewhere"_s)));
    QVERIFY(QFileInfo(path(u"elsewhere/held.json"_s)).isFile());
  }

  // Links inside the tree go as links, whatever they name.
  void removeTreeNeverFollowsALink() {
    QVERIFY(QDir().mkpath(path(u"tree/sub"_s)));
    QVERIFY(QFile::link(path(u"elsewhere"_s), path(u"tree/sub/folder-link"_s)));
    QVERIFY(QFile::link(path(u"elsewhere/held.json"_s), path(u"tree/file-link"_s)));
    QVERIFY(test::placeEntry(u"pipe"_s, path(u"tree/sub/pipe"_s)));
    QVERIFY(platform::removeTree(path(u"tree"_s)));
    QVERIFY(!isPresent(path(u"tree"_s)));
    QCOMPARE(test::contentOf(path(u"elsewhere/held.json"_s)), "not ours"_ba);

    QVERIFY(QFile::link(path(u"elsewhere"_s), path(u"tree"_s)));
    QVERIFY(platform::removeTree(path(u"tree"_s)));
    QVERIFY(!isPresent(path(u"tree"_s)));
    QCOMPARE(test::contentOf(path(u"elsewhere/held.json"_s)), "not ours"_ba);
  }

  // Missing folders are made; an entry that is no real folder, at the work
  // folder or above it, blocks it and stays as it was.
  void ownFolderIsARealOne_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("at");
    for (const QString& kind :
         {u"file"_s, u"pipe"_s, u"/dev/zero"_s, u"link to a folder"_s, u"dangling link"_s}) {
      QTest::addRow("%s as the work folder", qPrintable(kind)) << kind << u"run/probe-0"_s;
      QTest::addRow("%s above it", qPrintable(kind)) << kind << u"run"_s;
    }
  }
  void ownFolderIsARealOne() {
    QFETCH(QString, kind);
    QFETCH(QString, at);
    const QString base = path(u"data"_s);
    const QString work = base + u"/run/probe-0"_s;
    QVERIFY(QDir().mkpath(QFileInfo(base + u'/' + at).path()));
    QVERIFY(place(kind, base + u'/' + at));
    for (const OwnFolder& folder :
         {platform::inspectOwnFolder(base, work), platform::makeOwnFolder(base, work)}) {
      QCOMPARE(folder.state, OwnFolder::Blocked);
      QCOMPARE(folder.entry, base + u'/' + at);
    }
    QCOMPARE(QDir(path(u"elsewhere"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"held.json"_s});
    QVERIFY(!QFileInfo::exists(path(u"gone"_s)));
  }

  // A folder of another user, or one that others may add entries to, blocks
  // the work folder where it stands, and nothing is made in it; a folder
  // others may only read is the user's.
  void ownFolderIsTheUsersAlone_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("block");
    const int ready = -1;
    QTest::addRow("run open to its group") << u"run"_s << 0770 << false << int(OwnFolder::OpenToOthers);
    QTest::addRow("run open to others") << u"run"_s << 0703 << false << int(OwnFolder::OpenToOthers);
    QTest::addRow("probe folder open to all")
        << u"run/probe-0"_s << 0777 << false << int(OwnFolder::OpenToOthers);
    QTest::addRow("run of another user") << u"run"_s << 0700 << true << int(OwnFolder::Foreign);
    QTest::addRow("probe folder of another user")
        << u"run/probe-0"_s << 0755 << true << int(OwnFolder::Foreign);
    QTest::addRow("run readable by all") << u"run"_s << 0755 << false << ready;
  }
  void ownFolderIsTheUsersAlone() {
    QFETCH(QString, at);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(int, block);
    if (foreign && geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    const QString base = path(u"data"_s);
    const QString work = base + u"/run/probe-0"_s;
    const QString planted = base + u'/' + at;
    QVERIFY(QDir().mkpath(planted));
    QCOMPARE(chmod(QFile::encodeName(planted).constData(), mode_t(mode)), 0);
    if (foreign)
      QCOMPARE(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    if (block < 0) {
      QCOMPARE(platform::makeOwnFolder(base, work).state, OwnFolder::Ready);
      QCOMPARE(platform::inspectOwnFolder(base, work).state, OwnFolder::Ready);
      return;
    }
    for (const OwnFolder& folder :
         {platform::inspectOwnFolder(base, work), platform::makeOwnFolder(base, work)}) {
      QCOMPARE(folder.state, OwnFolder::Blocked);
      QCOMPARE(folder.entry, planted);
      QCOMPARE(int(folder.block), block);
    }
    QCOMPARE(QDir(planted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  void ownFolderIsMadeWhenMissing() {
    const QString base = path(u"data"_s);
    const QString work = base + u"/run/probe-1"_s;
    QVERIFY(QDir().mkpath(base));
    const OwnFolder missing = platform::inspectOwnFolder(base, work);
    QCOMPARE(missing.state, OwnFolder::Missing);
    QVERIFY(!QFileInfo::exists(base + u"/run"_s));
    // Each folder made is its owner's alone, whatever the process lets others have.
    const mode_t before = umask(0);
    const OwnFolder made = platform::makeOwnFolder(base, work);
    umask(before);
    QCOMPARE(made.state, OwnFolder::Ready);
    for (const QString& folder : {base + u"/run"_s, work}) {
      struct stat info {};
      QCOMPARE(lstat(QFile::encodeName(folder).constData(), &info), 0);
      QVERIFY(S_ISDIR(info.st_mode));
      QCOMPARE(info.st_mode & 07777, mode_t(0700));
    }
    QCOMPARE(platform::inspectOwnFolder(base, work).state, OwnFolder::Ready);
    // The base itself is taken as it is, a link included.
    QVERIFY(QFile::link(base, path(u"data-link"_s)));
    QCOMPARE(platform::inspectOwnFolder(path(u"data-link"_s), path(u"data-link/run/probe-1"_s)).state,
             OwnFolder::Ready);
  }

  // A folder that cannot be judged blocks the work folder, with the system's
  // reason in the message.
  void folderThatCannotBeJudgedBlocks() {
    const QString base = path(u"data"_s);
    QVERIFY(QDir().mkpath(base));
    const QString work = base + u'/' + QString(NAME_MAX + 1, u'x');
    for (const OwnFolder& folder :
         {platform::inspectOwnFolder(base, work), platform::makeOwnFolder(base, work)}) {
      QCOMPARE(folder.state, OwnFolder::Blocked);
      QCOMPARE(folder.block, OwnFolder::Unchecked);
      QCOMPARE(platform::blockedFolderText(folder),
               u"не удалось проверить, чья папка %1 (%2) — удалите или переименуйте её"_s.arg(
                   work, qt_error_string(ENAMETOOLONG)));
    }
  }

  // A work folder another user makes between the look for it and its
  // making is judged like any other, and nothing is made in it.
  void folderMadeMeanwhileByAnotherBlocks() {
    if (geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    const QString base = path(u"data"_s);
    const QString run = base + u"/run"_s;
    QVERIFY(QDir().mkpath(base));
    os::testhooks::setBeforeCreate([&](const std::wstring& made) {
      if (made == run.toStdWString() && QDir().mkdir(run))
        QCOMPARE(chown(QFile::encodeName(run).constData(), 65534, 65534), 0);
    });
    const OwnFolder folder = platform::makeOwnFolder(base, run + u"/probe-0"_s);
    os::testhooks::setBeforeCreate({});
    QCOMPARE(folder.state, OwnFolder::Blocked);
    QCOMPARE(folder.entry, run);
    QCOMPARE(folder.block, OwnFolder::Foreign);
    QCOMPARE(QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
};

DAVAD_TEST_MAIN(DirEntryTest)
#include "tst_direntry.moc"
