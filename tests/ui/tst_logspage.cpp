#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/appcontroller.h"
#include "app/testhooks_p.h"
#include "controllerworld.h"
#include "ui/pages/logspage.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using davad::test::findNamed;

namespace {

QToolButton* button(const QWidget* page, const QString& text) {
  for (QToolButton* b : page->findChildren<QToolButton*>())
    if (b->toolTip() == text)
      return b;
  return nullptr;
}

void addLines(AppController& controller, int from, int to) {
  for (int i = from; i <= to; ++i)
    testhooks::ControllerSteps::addLog(controller, QStringLiteral("app"), QStringLiteral("line %1").arg(i));
}

}  // namespace

class LogsPageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void emptyLogShowsPlaceholder() {
    test::ControllerWorld world;
    world.controller().clearLogs();
    LogsPage page(&world.controller());
    auto* view = findNamed<QPlainTextEdit>(&page, QStringLiteral("logs"));
    QVERIFY(view);
    QVERIFY(view->isReadOnly());
    QVERIFY(view->toPlainText().isEmpty());
    QCOMPARE(view->placeholderText(), QStringLiteral("Здесь появятся сообщения ядер после подключения"));
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::mouseClick(button(&page, QStringLiteral("Скопировать журнал")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
  }

  // Lines logged before the page exists come in through the initial fill,
  // later ones live; either way the view keeps the last 2000.
  void keepsTheLast2000() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    controller.clearLogs();
    addLines(controller, 1, 1500);
    LogsPage page(&controller);
    addLines(controller, 1501, 2500);
    auto* view = findNamed<QPlainTextEdit>(&page, QStringLiteral("logs"));
    QCOMPARE(view->blockCount(), 2000);
    QVERIFY(view->document()->firstBlock().text().endsWith(QStringLiteral("line 501")));
    QVERIFY(view->document()->lastBlock().text().endsWith(QStringLiteral("line 2500")));

    // A rebuilt page shows the same lines; copy takes all of them.
    LogsPage rebuilt(&controller);
    auto* again = findNamed<QPlainTextEdit>(&rebuilt, QStringLiteral("logs"));
    QCOMPARE(again->toPlainText(), view->toPlainText());
    QTest::mouseClick(button(&rebuilt, QStringLiteral("Скопировать журнал")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), controller.logLines().join(u'\n'));
  }

  void clearEmptiesViewAndController() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    addLines(controller, 1, 3);
    LogsPage page(&controller);
    auto* view = findNamed<QPlainTextEdit>(&page, QStringLiteral("logs"));
    QTest::mouseClick(button(&page, QStringLiteral("Очистить")), Qt::LeftButton);
    QVERIFY(view->toPlainText().isEmpty());
    QVERIFY(controller.logLines().isEmpty());
    testhooks::ControllerSteps::addLog(controller, QStringLiteral("xray"), QStringLiteral("after"));
    QCOMPARE(view->blockCount(), 1);
    QCOMPARE(view->toPlainText(), controller.logLines().constFirst());
  }

  void liveLinesStopWithThePage() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    auto page = std::make_unique<LogsPage>(&controller);
    page.reset();
    // Would reach a destroyed view if the connection outlived it.
    testhooks::ControllerSteps::addLog(controller, QStringLiteral("app"), QStringLiteral("after the page"));
    LogsPage next(&controller);
    QVERIFY(findNamed<QPlainTextEdit>(&next, QStringLiteral("logs"))
                ->toPlainText()
                .endsWith(QStringLiteral("after the page")));
  }
};

DAVAD_UI_TEST_MAIN(LogsPageTest)
#include "tst_logspage.moc"
