#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include <sys/stat.h>

#include "testmain.h"
#include "ui/theme/uistate.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The test runs this same program again in one of these roles, so that the
// store is created afresh from the environment each time.
const char kRoleVariable[] = "DAVAD_UISTATE_ROLE";

int runChild(const QByteArray& role) {
  if (role == "read") {
    std::printf("%s\n", davad::ui::uiState()->value(u"notifications"_s, true).toBool() ? "true" : "false");
    davad::ui::uiState()->setValue(u"notifications"_s, true);
    davad::ui::uiState()->sync();
    return 0;
  }
  if (role == "where") {
    std::printf("%s\n", qPrintable(davad::ui::uiState()->fileName()));
    return 0;
  }
  // "quit": the view state is written in the very turn that quits, as the main
  // window saves its geometry when the last window closes.
  QTimer::singleShot(0, qApp, [] {
    davad::ui::uiState()->setValue(u"window/geometry"_s, QByteArray("\x01\x02geometry", 10));
    davad::ui::uiState()->setValue(u"appearance/theme"_s, u"black"_s);
    qApp->quit();
  });
  return qApp->exec();
}

}  // namespace

class UiStateTest : public QObject {
  Q_OBJECT

 private:
  // Runs a child in `role` with the given environment changes; returns its output.
  QString child(const char* role, const QString& dataDir, const QString& configHome) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    env.insert(u"DAVAD_DATA_DIR"_s, dataDir);
    env.insert(u"XDG_CONFIG_HOME"_s, configHome);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
      qWarning().noquote() << process.readAllStandardError();
      return u"<child failed>"_s;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
  }

  QTemporaryDir m_dataDir;
  QTemporaryDir m_configHome;

 private Q_SLOTS:
  void location_data() {
    QTest::addColumn<bool>("dataDirSet");
    QTest::addRow("data directory") << true;
    QTest::addRow("empty data directory means per-user") << false;
  }

  void location() {
    QFETCH(bool, dataDirSet);
    const QString where = child("where", dataDirSet ? m_dataDir.path() : QString(), m_configHome.path());
    const QString expected = dataDirSet ? QDir(m_dataDir.path()).filePath(u"ui.ini"_s)
                                        : QDir(m_configHome.path()).filePath(u"VodevUVO/ui.ini"_s);
    QCOMPARE(where, expected);
  }

  void writesInTheQuittingTurnReachTheFile() {
    QCOMPARE(child("quit", m_dataDir.path(), m_configHome.path()), QString());
    QSettings file(QDir(m_dataDir.path()).filePath(u"ui.ini"_s), QSettings::IniFormat);
    QCOMPARE(file.value(u"window/geometry"_s).toByteArray(), QByteArray("\x01\x02geometry", 10));
    QCOMPARE(file.value(u"appearance/theme"_s).toString(), u"black"_s);
    file.beginGroup(u"appearance"_s);
    QCOMPARE(file.childKeys(), QStringList{u"theme"_s});
  }

  // The toolkit would rebuild a typed value into any type from the file's
  // bytes (a list of 2^31 points, say), however its characters are escaped;
  // what the client writes itself is read as is. A file set aside is kept.
  void unreadableFilesAreSetAside_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("setAside");
    QTest::addRow("streamed truth value") << QByteArray("notifications=@Variant(\\0\\0\\0\\x1\\0)\n") << true;
    QTest::addRow("streamed list element")
        << QByteArray("notifications=true, @Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n") << true;
    QTest::addRow("hex-escaped streamed value")
        << QByteArray("notifications=\\x40Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n") << true;
    QTest::addRow("octal-escaped streamed value")
        << QByteArray("notifications=\\100Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n") << true;
    QTest::addRow("larger than a mebibyte")
        << QByteArray("notifications=false\n") + QByteArray(1 << 20, ';') << true;
    QTest::addRow("what the client writes")
        << QByteArray("notifications=false\n[window]\ngeometry=@ByteArray(\\x1\\x2geometry)\n") << false;
    QTest::addRow("escaped text") << QByteArray("notifications=false\nx=\\x40\\x40Variant()\n") << false;
  }
  void unreadableFilesAreSetAside() {
    QFETCH(QByteArray, text);
    QFETCH(bool, setAside);
    const QString path = QDir(m_dataDir.path()).filePath(u"view.ini"_s);
    QFile::remove(path + u".bad"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const davad::platform::SettingsFile state(path);
    QCOMPARE(state.value(u"notifications"_s, true).toBool(), setAside);
    QFile bad(path + u".bad"_s);
    QCOMPARE(bad.exists(), setAside);
    if (setAside) {
      QVERIFY(bad.open(QIODevice::ReadOnly));
      QCOMPARE(bad.readAll(), text);
    }
  }

  // A pipe blocks the opening, a device is read without end: the start must
  // go on with a fresh view state in bounded time.
  void specialFilesAreSetAside_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dataDirSet");
    QTest::addRow("pipe") << u"pipe"_s << true;
    QTest::addRow("link to an endless device") << u"/dev/zero"_s << true;
    QTest::addRow("directory") << u"directory"_s << true;
    QTest::addRow("per-user pipe") << u"pipe"_s << false;
  }
  void specialFilesAreSetAside() {
    QFETCH(QString, kind);
    QFETCH(bool, dataDirSet);
    const QTemporaryDir dataDir;
    const QTemporaryDir configHome;
    QVERIFY(QDir().mkpath(configHome.filePath(u"VodevUVO"_s)));
    const QString path =
        dataDirSet ? dataDir.filePath(u"ui.ini"_s) : configHome.filePath(u"VodevUVO/ui.ini"_s);
    if (kind == u"pipe"_s)
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"directory"_s)
      QVERIFY(QDir().mkpath(path + u"/x"_s));
    else
      QVERIFY(QFile::link(kind, path));
    QCOMPARE(child("read", dataDirSet ? dataDir.path() : QString(), configHome.path()), u"true"_s);
    const QFileInfo setAside(path + u".bad"_s);
    QVERIFY(setAside.isSymLink() || setAside.exists());
    QVERIFY(QFileInfo(path).isFile());
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QByteArray role = qgetenv(kRoleVariable);
  if (!role.isEmpty())
    return runChild(role);
  davad::test::prepareEnvironment();
  UiStateTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_uistate.moc"
