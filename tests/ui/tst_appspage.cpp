#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "app/appcontroller.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "platform/os/simcontrol.h"
#include "teststore.h"
#include "ui/pages/appicon.h"
#include "ui/pages/appspage.h"
#include "ui/widgets/segmented.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

struct Page {
  test::ControllerWorld world;
  std::unique_ptr<AppsPage> page;

  Page(const QString& appMode, const QStringList& apps, const QString& mode = connmode::tun) {
    StoreDocument store;
    store.settings = AppSettings::fromJson(QJsonObject{
        {u"appMode"_s, appMode}, {u"mode"_s, mode}, {u"apps"_s, QJsonArray::fromStringList(apps)}});
    test::writeSettledStore(world, store);
    page = std::make_unique<AppsPage>(&world.controller());
    page->resize(420, 600);
    page->show();
  }
  ~Page() { page.reset(); }

  AppController& controller() { return world.controller(); }
  QList<QWidget*> rows() const { return page->findChildren<QWidget*>(u"appRow"_s); }
  bool buttonsShown() const {
    for (QPushButton* b : page->findChildren<QPushButton*>())
      if (b->text() == u"Выбрать файл…")
        return b->isVisible();
    return false;
  }
  bool emptyShown() const {
    for (QLabel* l : page->findChildren<QLabel*>())
      if (l->text().startsWith(u"Список пуст"))
        return l->isVisible();
    return false;
  }
  bool proxyNoteShown() const {
    for (QLabel* l : page->findChildren<QLabel*>())
      if (l->text().startsWith(u"Маршрутизация по приложениям"))
        return l->isVisible();
    return false;
  }
};

}  // namespace

class AppsPageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void modes_data() {
    QTest::addColumn<QString>("appMode");
    QTest::addColumn<QStringList>("apps");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<bool>("empty");
    QTest::newRow("all, empty") << appmode::all << QStringList{} << 0 << 0 << false << false << false;
    QTest::newRow("all keeps the list greyed")
        << appmode::all << QStringList{u"a.exe"_s, u"b.exe"_s} << 0 << 2 << false << false << false;
    QTest::newRow("include, empty") << appmode::include << QStringList{} << 1 << 0 << true << true << true;
    QTest::newRow("exclude with a list")
        << appmode::exclude << QStringList{u"a.exe"_s} << 2 << 1 << true << true << false;
  }

  void modes() {
    QFETCH(QString, appMode);
    QFETCH(QStringList, apps);
    QFETCH(int, index);
    QFETCH(int, rows);
    QFETCH(bool, enabled);
    QFETCH(bool, buttons);
    QFETCH(bool, empty);
    Page p(appMode, apps);
    QCOMPARE(p.page->findChild<Segmented*>()->current(), index);
    QCOMPARE(p.rows().size(), rows);
    for (QWidget* row : p.rows())
      QCOMPARE(row->isEnabled(), enabled);
    QCOMPARE(p.buttonsShown(), buttons);
    QCOMPARE(p.emptyShown(), empty);
    QVERIFY(!p.proxyNoteShown());
  }

  void modeSelectorWritesTheMode() {
    Page p(appmode::all, {}, connmode::proxy);
    QVERIFY(p.proxyNoteShown());
    auto* modes = p.page->findChild<Segmented*>();
    for (const auto& [index, expected] :
         {std::pair{1, appmode::include}, {2, appmode::exclude}, {0, appmode::all}}) {
      Q_EMIT modes->changed(index);
      QCOMPARE(p.controller().settings().appMode, expected);
      QCOMPARE(modes->current(), index);
    }
  }

  void rowsRebuildOnlyForTheirSettings() {
    Page p(appmode::include, {u"a.exe"_s});
    QPointer<QWidget> row = p.rows().value(0);
    p.controller().updateSettings(QJsonObject{{u"mixedPort"_s, 3080}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(row);
    p.controller().updateSettings(QJsonObject{{u"mode"_s, connmode::proxy}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!row);
    QVERIFY(p.proxyNoteShown());
  }

  void addTrimsFirstAndRemoveIsExact() {
    Page p(appmode::include, {u"App.exe"_s});
    p.page->addApps({u" app.exe "_s, u"  "_s});
    QCOMPARE(p.controller().settings().apps, QStringList{u"App.exe"_s});
    p.page->addApps({u" New.exe"_s});
    QCOMPARE(p.controller().settings().apps, (QStringList{u"App.exe"_s, u"New.exe"_s}));
    p.page->removeApp(u"app.exe"_s);
    QCOMPARE(p.controller().settings().apps, (QStringList{u"App.exe"_s, u"New.exe"_s}));

    // The row's own button removes it, through the settings.
    QWidget* first = p.rows().value(0);
    first->findChild<QToolButton*>()->click();
    QCOMPARE(p.controller().settings().apps, QStringList{u"New.exe"_s});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(p.rows().size(), 1);
  }

  void pickFileRemembersWhereTheProgramIs() {
    Page p(appmode::include, {});
    QDir data(qEnvironmentVariable("DAVAD_DATA_DIR"));
    QVERIFY(data.mkpath(u"Tools"_s));
    const QString path = data.filePath(u"Tools/Game.EXE"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    test::DialogAnswerer answerer([&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(files);
      files->selectFile(path);
      dialog->accept();
    });
    p.page->pickFile();
    QCOMPARE(p.controller().settings().apps, QStringList{u"Game.EXE"_s});
    QCOMPARE(rememberedPath(u"game.exe"_s), path);
  }

  void pickRunningAddsTheCheckedPrograms() {
    Page p(appmode::exclude, {u"Steam.EXE"_s});
    // After the world, which empties the stand-in root.
    os::sim::setProcessTable(
        {{11, L"chrome.exe", L"/opt/chrome.exe", L"Новости"}, {12, L"steam.exe", L"/opt/steam.exe", L""}});
    int offered = -1;
    test::DialogAnswerer answerer([&](QDialog* dialog) {
      auto* list = dialog->findChild<QListWidget*>();
      offered = list->count();
      list->item(0)->setCheckState(Qt::Checked);
      dialog->accept();
    });
    p.page->pickRunning();
    QCOMPARE(offered, 1);
    QCOMPARE(p.controller().settings().apps, (QStringList{u"Steam.EXE"_s, u"chrome.exe"_s}));
    QCOMPARE(rememberedPath(u"chrome.exe"_s), u"/opt/chrome.exe"_s);
  }
};

DAVAD_UI_TEST_MAIN(AppsPageTest)
#include "tst_appspage.moc"
