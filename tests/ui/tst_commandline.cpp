#include <QtTest>

#include "platform/shellsupport.h"
#include "ui/shell/commandline.h"
#include "uitestmain.h"

using namespace davad::ui;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(davad::ui::EarlyExit)

class CommandLineTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    QTest::addColumn<EarlyExit>("early");
    QTest::addColumn<QString>("restoreDir");
    const QString vless = u"vless://id@host:443?security=tls#A"_s;
    QTest::newRow("nothing") << QStringList() << QString() << EarlyExit::None << QString();
    QTest::newRow("version") << QStringList{u"--version"_s} << QString() << EarlyExit::Version << QString();
    QTest::newRow("-v") << QStringList{u"-v"_s} << QString() << EarlyExit::Version << QString();
    QTest::newRow("version wins over help")
        << QStringList{u"--help"_s, u"--version"_s} << QString() << EarlyExit::Version << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << QString() << EarlyExit::Help << QString();
    QTest::newRow("options are whole and exact")
        << QStringList{u"--Version"_s, u"-vv"_s, u" --help"_s} << QString() << EarlyExit::None << QString();
    QTest::newRow("deep link beats version")
        << QStringList{u"--version"_s, u"vodevuvo://add/https://davad.example/s"_s}
        << u"vodevuvo://add/https://davad.example/s"_s << EarlyExit::None << QString();
    QTest::newRow("scheme in capitals, trimmed")
        << QStringList{u"  DAVAD://import/x \t"_s} << u"DAVAD://import/x"_s << EarlyExit::None << QString();
    QTest::newRow("single dash is passed over")
        << QStringList{u"-x"_s, vless, u"ss://later"_s} << vless << EarlyExit::None << QString();
    QTest::newRow("a double-dash link is an option")
        << QStringList{u"--davad://x"_s} << QString() << EarlyExit::None << QString();
    QTest::newRow("plain words are no links")
        << QStringList{u"hello"_s, u"https://davad.example/s"_s} << QString() << EarlyExit::None << QString();
    QTest::newRow("restore with folder") << QStringList{u"--restore-proxy"_s, u" C:\\Data "_s} << QString()
                                         << EarlyExit::RestoreProxy << u" C:\\Data "_s;
    QTest::newRow("restore without folder")
        << QStringList{u"--restore-proxy"_s} << QString() << EarlyExit::RestoreProxy << QString();
    QTest::newRow("restore after the first")
        << QStringList{u"--minimized"_s, u"--restore-proxy"_s, u"//srv/share"_s, u"--restore-proxy"_s}
        << QString() << EarlyExit::RestoreProxy << u"//srv/share"_s;
  }

  void parse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    QFETCH(EarlyExit, early);
    QFETCH(QString, restoreDir);
    const CommandLine line = parseCommandLine(QStringList{u"/opt/davad/davad-vpn"_s} + arguments);
    QCOMPARE(line.startLink, link);
    QCOMPARE(line.early, early);
    QCOMPARE(line.restoreDir, restoreDir);
  }

  void networkPaths_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("network");
    QTest::newRow("unc") << u"\\\\srv\\share"_s << true;
    QTest::newRow("slashes") << u"//srv/share"_s << true;
    QTest::newRow("mixed") << u"/\\srv\\share"_s << true;
    QTest::newRow("device namespace") << u"\\\\.\\pipe\\x"_s << true;
    QTest::newRow("drive in the system's form") << u"\\\\?\\C:\\Users\\a"_s << false;
    QTest::newRow("local") << u"C:\\Users\\a"_s << false;
    QTest::newRow("posix") << u"/home/a"_s << false;
    QTest::newRow("empty") << QString() << false;
  }

  void networkPaths() {
    QFETCH(QString, dir);
    QFETCH(bool, network);
    QCOMPARE(davad::platform::isNetworkPath(dir), network);
  }

  void rawArgumentsFallBackToArgv() {
    char program[] = "/opt/davad/davad-vpn";
    char link[] = "vless://id@h:1#\xd0\xa1";
    char* argv[] = {program, link, nullptr};
    QCOMPARE(rawArguments(2, argv), (QStringList{u"/opt/davad/davad-vpn"_s, u"vless://id@h:1#С"_s}));
  }
};

DAVAD_UI_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
