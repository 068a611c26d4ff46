#include <QtTest>

#include "model/models.h"
#include "ui/pages/appslist.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

class AppsListTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void summary_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("include") << appmode::include << 3 << u"Через VPN только выбранные: 3"_s;
    QTest::newRow("exclude") << appmode::exclude << 1 << u"Мимо VPN: 1"_s;
    QTest::newRow("include, empty list") << appmode::include << 0 << u"Все приложения через VPN"_s;
    QTest::newRow("exclude, empty list") << appmode::exclude << 0 << u"Все приложения через VPN"_s;
    QTest::newRow("all with a list") << appmode::all << 4 << u"Все приложения через VPN"_s;
  }

  void summary() {
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(appsSummary(mode, count), expected);
  }

  void adding_data() {
    QTest::addColumn<QStringList>("apps");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    const QStringList listed{u"Telegram.exe"_s, u"steam.exe"_s};
    QTest::newRow("new names in order")
        << listed << QStringList{u"b.exe"_s, u"a.exe"_s}
        << QStringList{u"Telegram.exe"_s, u"steam.exe"_s, u"b.exe"_s, u"a.exe"_s};
    QTest::newRow("other case is the same program") << listed << QStringList{u"TELEGRAM.EXE"_s} << listed;
    QTest::newRow("padded copy of a listed name") << listed << QStringList{u" steam.exe "_s} << listed;
    QTest::newRow("padded copy in another case") << listed << QStringList{u"\tSteam.exe\n"_s} << listed;
    QTest::newRow("padded new name is trimmed")
        << listed << QStringList{u"  game.exe "_s}
        << QStringList{u"Telegram.exe"_s, u"steam.exe"_s, u"game.exe"_s};
    QTest::newRow("blank names") << listed << QStringList{u"   "_s, QString()} << listed;
    QTest::newRow("repeat within one call keeps the first case")
        << QStringList{} << QStringList{u"Game.exe"_s, u" game.exe"_s, u"GAME.EXE"_s}
        << QStringList{u"Game.exe"_s};
  }

  void adding() {
    QFETCH(QStringList, apps);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QCOMPARE(withApps(apps, names), expected);
  }

  void removingIsExact() {
    const QStringList listed{u"Telegram.exe"_s, u"steam.exe"_s, u"Telegram.exe"_s};
    QCOMPARE(withoutApp(listed, u"telegram.exe"_s), listed);
    QCOMPARE(withoutApp(listed, u"Telegram.exe"_s), QStringList{u"steam.exe"_s});
  }

  void choices() {
    const QString longTitle = QString(39, u'x') + u"😀tail"_s;  // a pair across the 40th unit
    const QList<platform::AppEntry> running{
        {u"TELEGRAM.EXE"_s, u"/apps/telegram.exe"_s, u"Чаты"_s},
        {u"chrome.exe"_s, u"/apps/chrome.exe"_s, QString(60, u'a')},
        {u"emoji.exe"_s, u"/apps/emoji.exe"_s, longTitle},
        {u"tray.exe"_s, u"/apps/tray.exe"_s, QString()},
    };
    const QList<AppChoice> offered = appChoices(running, {u"telegram.exe"_s});
    QCOMPARE(offered.size(), 3);
    QCOMPARE(offered.at(0).exeName, u"chrome.exe"_s);
    QCOMPARE(offered.at(0).path, u"/apps/chrome.exe"_s);
    QCOMPARE(offered.at(0).text, u"chrome.exe — "_s + QString(40, u'a'));
    QCOMPARE(offered.at(1).text, u"emoji.exe — "_s + QString(39, u'x'));
    QCOMPARE(offered.at(2).text, u"tray.exe"_s);
  }
};

DAVAD_UI_TEST_MAIN(AppsListTest)
#include "tst_appslist.moc"
