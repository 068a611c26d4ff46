#include "damagedentry.h"
#include "platform/leftovers.h"
#include "platform/replacefile.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace davad;
using namespace Qt::StringLiterals;

// The temporaries a crash leaves between a write and its rename, told from
// every other name, and cleared from the data folder as entries.
class LeftoversTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void temporaryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("of");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("of its file") << u"store.dat.new-0123abcd"_s << u"store.dat"_s << true;
    QTest::newRow("of any file") << u"main-sing-box.json.new-89abcdef"_s << QString() << true;
    QTest::newRow("of another file") << u"ui.ini.new-0123abcd"_s << u"store.dat"_s << false;
    QTest::newRow("of a longer name") << u"xstore.dat.new-0123abcd"_s << u"store.dat"_s << false;
    QTest::newRow("seven digits") << u"store.dat.new-0123abc"_s << u"store.dat"_s << false;
    QTest::newRow("nine digits") << u"store.dat.new-0123abcde"_s << QString() << false;
    QTest::newRow("capitals") << u"store.dat.new-0123ABCD"_s << QString() << false;
    QTest::newRow("no digit") << u"store.dat.new-0123abcg"_s << QString() << false;
    QTest::newRow("another mark") << u"store.dat.old-0123abcd"_s << QString() << false;
    QTest::newRow("the mark alone") << u".new-0123abcd"_s << QString() << false;
    QTest::newRow("set aside") << u"store.dat.bad"_s << QString() << false;
  }

  void temporaryNames() {
    QFETCH(QString, name);
    QFETCH(QString, of);
    QFETCH(bool, temporary);
    QCOMPARE(platform::isTemporaryName(name, of), temporary);
  }

  void madeNamesAreTemporariesOfTheirFile() {
    const QString path = u"/data/store.dat"_s;
    const QString made = platform::temporaryPathFor(path);
    QVERIFY(made.startsWith(path));
    QVERIFY(platform::isTemporaryName(QFileInfo(made).fileName(), u"store.dat"_s));
    QVERIFY(made != platform::temporaryPathFor(path));
  }

  // Beside the folder's own entries and inside its folders, the temporaries
  // go, a link among them as a link; the user's other files, anything deeper
  // and what a linked folder holds stay.
  void clearsOnlyTheFoldersOwnTemporaries() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.filePath(u"data"_s);
    const QString outside = root.filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(data + u"/run/probe-0/deeper"_s) && QDir().mkpath(outside));
    QVERIFY(test::placeEntry(u"held"_s, outside + u"/held.json"_s));
    QVERIFY(test::placeEntry(u"held"_s, outside + u"/main.json.new-0123abcd"_s));
    const QStringList gone{u"store.dat.new-0123abcd"_s,
                           u"state.ini.new-0123abcd"_s,
                           u"instance.pipe.new-0123abcd"_s,
                           u"run/main-xray.json.new-0123abcd"_s,
                           u"run/probe-0/probe-xray.json.new-0123abcd"_s,
                           u"updates/x.new-0123abcd"_s};
    const QStringList kept{u"store.dat"_s, u"notes.txt.new-0123abcd"_s, u"store.dat.bad"_s,
                           u"run/main-xray.json"_s, u"run/probe-0/deeper/a.json.new-0123abcd"_s};
    for (const QString& name : gone + kept) {
      QVERIFY(QDir().mkpath(QFileInfo(data + u'/' + name).path()));
      QVERIFY2(test::placeEntry(u"{}"_s, data + u'/' + name), qPrintable(name));
    }
    QVERIFY(test::placeEntry(u"pipe"_s, data + u"/ui.ini.new-89abcdef"_s));
    QVERIFY(QFile::link(outside + u"/held.json"_s, data + u"/store.dat.new-89abcdef"_s));
    QVERIFY(QFile::link(outside, data + u"/run/probe-1"_s));

    platform::removeLeftoverTemporaries(data);

    for (const QString& name : gone + QStringList{u"ui.ini.new-89abcdef"_s, u"store.dat.new-89abcdef"_s})
      QVERIFY2(!QFileInfo(data + u'/' + name).exists() && !QFileInfo(data + u'/' + name).isSymLink(),
               qPrintable(name));
    for (const QString& name : kept)
      QVERIFY2(QFileInfo::exists(data + u'/' + name), qPrintable(name));
    QVERIFY(QFileInfo::exists(outside + u"/held.json"_s));
    QVERIFY(QFileInfo::exists(outside + u"/main.json.new-0123abcd"_s));
  }

  // A kept file outside the data folder ("ui.ini" in the per-user place).
  void clearsTheTemporariesOfOneFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : {u"ui.ini.new-0123abcd"_s, u"other.ini.new-0123abcd"_s, u"ui.ini"_s})
      QVERIFY(test::placeEntry(u"{}"_s, dir.filePath(name)));
    platform::removeTemporariesOf(dir.filePath(u"ui.ini"_s));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ui.ini.new-0123abcd"_s)));
    QVERIFY(QFileInfo::exists(dir.filePath(u"other.ini.new-0123abcd"_s)));
    QVERIFY(QFileInfo::exists(dir.filePath(u"ui.ini"_s)));
  }
};

DAVAD_TEST_MAIN(LeftoversTest)
#include "tst_leftovers.moc"
