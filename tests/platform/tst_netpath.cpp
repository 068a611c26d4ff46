
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/os/netpath.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

// Whether opening a path may wait for the network, judged on the whole path:
// its text, its working folder and every link on the way.
class NetPath : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_previousDir;

  void link(const QString& target, const QString& name) {
    QVERIFY(QFile::link(target, m_dir.filePath(name)));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"plain"_s));
    link(u"//srv/share"_s, u"toshare"_s);
    link(u"\\\\srv\\share\\deep"_s, u"tobackslashshare"_s);
    link(u"chain2"_s, u"chain1"_s);
    link(u"//srv/share/x"_s, u"chain2"_s);
    link(m_dir.filePath(u"plain"_s), u"local"_s);
    link(u"plain"_s, u"relative"_s);
    link(u"loopB"_s, u"loopA"_s);
    link(u"loopA"_s, u"loopB"_s);
    // hop0 leads to hop1, ..., hop40 to the plain folder: 41 links.
    for (int at = 0; at <= 40; ++at)
      link(at == 40 ? u"plain"_s : u"hop"_s + QString::number(at + 1), u"hop"_s + QString::number(at));
    // Relative paths are read against the working folder.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
  }

  void cleanupTestCase() { QDir::setCurrent(m_previousDir); }

  void judged_data() {
    QTest::addColumn<QString>("path");  // "%1": the test's folder
    QTest::addColumn<bool>("network");
    QTest::newRow("unc") << u"\\\\srv\\share"_s << true;
    QTest::newRow("slashes") << u"//srv/share"_s << true;
    QTest::newRow("mixed separators") << u"/\\srv\\share"_s << true;
    QTest::newRow("unc in the system's form") << u"\\\\?\\UNC\\srv\\share\\f"_s << true;
    QTest::newRow("pipe") << u"\\\\.\\pipe\\x"_s << true;
    QTest::newRow("volume name") << u"\\\\?\\Volume{0b1c}\\f"_s << false;
    QTest::newRow("drive in the system's form") << u"\\\\?\\C:\\Users\\a"_s << false;
    QTest::newRow("drive as a device") << u"\\\\.\\C:\\"_s << false;
    QTest::newRow("drive") << u"C:\\Users\\a"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain folder") << u"%1/plain/file.txt"_s << false;
    QTest::newRow("link to a share in a parent folder") << u"%1/toshare/sub/file.txt"_s << true;
    QTest::newRow("the link to a share itself") << u"%1/toshare"_s << true;
    QTest::newRow("link to a share in backslashes") << u"%1/tobackslashshare/f"_s << true;
    QTest::newRow("a chain of links to a share") << u"%1/chain1/file"_s << true;
    QTest::newRow("link to a local folder") << u"%1/local/file.txt"_s << false;
    QTest::newRow("relative link to a local folder") << u"%1/relative/file.txt"_s << false;
    QTest::newRow("links in a loop") << u"%1/loopA/x"_s << true;
    // The system follows 40 links on a path; what lies past them cannot be told.
    QTest::newRow("40 links to a local folder") << u"%1/hop1/file.txt"_s << false;
    QTest::newRow("41 links to a local folder") << u"%1/hop0/file.txt"_s << true;
    QTest::newRow("relative path under a link to a share") << u"toshare/file.txt"_s << true;
    QTest::newRow("relative path to a local file") << u"plain/file.txt"_s << false;
    QTest::newRow("missing file in a plain folder") << u"%1/plain/none/x"_s << false;
  }

  void judged() {
    QFETCH(QString, path);
    QFETCH(bool, network);
    if (path.contains(u"%1"_s))
      path = path.arg(m_dir.path());
    QCOMPARE(davad::os::isNetworkPath(path.toStdWString()), network);
  }
};

DAVAD_TEST_MAIN(NetPath)
#include "tst_netpath.moc"
