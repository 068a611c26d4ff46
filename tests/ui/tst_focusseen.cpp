#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>

#include "app/appcontroller.h"
#include "capture.h"
#include "controllerworld.h"
#include "looks.h"
#include "teststore.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/focusoutline.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

// The window around `widget`, a little wider than it, as a person sees it:
// a mark drawn over the widget's neighbours counts.
QImage around(QWidget* widget) {
  QWidget* window = widget->window();
  const QRect box = QRect(widget->mapTo(window, QPoint()), widget->size()).adjusted(-4, -4, 4, 4);
  return window->grab(box & window->rect()).toImage();
}

QImage rowOf(QAbstractItemView* view, const QModelIndex& index) {
  return view->viewport()->grab(view->visualRect(index)).toImage();
}

// Runs what a step left pending (layouts asked for, repaints), so that the
// two pictures of a pair differ only by the focus.
void settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

QString describe(const QWidget* widget) {
  const QString name = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
  return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

}  // namespace

class FocusSeenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ControllerWorld> m_world;

 private Q_SLOTS:
  void initTestCase() {
    test::applyStyledLook(theme::Style::Green, false);
    installFocusOutline(*qApp);
  }
  void cleanupTestCase() { test::resetLook(); }
  void init() {
    m_world = std::make_unique<test::ControllerWorld>();
    uiState()->clear();
    uiState()->setValue(u"service/offered"_s, true);
  }
  void cleanup() { m_world.reset(); }

  void everyFocusIsSeen_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("home") << int(MainWindow::Home);
    QTest::newRow("servers") << int(MainWindow::Servers);
    QTest::newRow("settings") << int(MainWindow::Settings);
    QTest::newRow("logs") << int(MainWindow::Logs);
    QTest::newRow("apps") << int(MainWindow::Apps);
  }

  // Tab goes through the page; each widget that takes the focus looks
  // different with it than without it, and in a list the arrow keys move a
  // mark that can be seen.
  void everyFocusIsSeen() {
    QFETCH(int, page);
    StoreDocument store;
    Subscription subscription = test::subscription(u"s1"_s, u"Провайдер"_s);
    subscription.updatedAt = QDateTime::currentMSecsSinceEpoch();
    subscription.webPageUrl = u"https://cabinet.example.org/"_s;
    store.subscriptions = {subscription};
    store.profiles = {test::server(u"a"_s, u"Alpha"_s, u"s1"_s), test::server(u"b"_s, u"Beta"_s, u"s1"_s),
                      test::server(u"m"_s, u"Свой"_s)};
    store.selectedId = u"b"_s;
    store.settings.appMode = appmode::include;
    store.settings.apps = {u"first.exe"_s, u"second.exe"_s};
    test::writeSettledStore(*m_world, store);

    MainWindow window(&m_world->controller(), true);
    window.setCurrentPage(page);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* shown = window.findChild<QStackedWidget*>()->currentWidget();
    shown->setFocus(Qt::OtherFocusReason);

    QList<QPointer<QWidget>> seen;
    for (int step = 0; step < 100; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      if (seen.contains(focused))
        break;
      seen.append(focused);
      if (!shown->isAncestorOf(focused))
        continue;
      const QString name = u"focus-%1-%2"_s.arg(test::dataTag()).arg(seen.size());
      if (auto* view = qobject_cast<QAbstractItemView*>(focused)) {
        QTest::keyClick(view, Qt::Key_Down);
        settle();
        const QModelIndex row = view->currentIndex();
        const QImage current = rowOf(view, row);
        QTest::keyClick(view, Qt::Key_Down);
        settle();
        QVERIFY(view->currentIndex() != row);
        const QImage passed = rowOf(view, row);
        test::savePng(current, name + u"-row-current"_s);
        test::savePng(passed, name + u"-row-passed"_s);
        QVERIFY2(current != passed, qPrintable(describe(focused) + u" does not mark its current row"_s));
      }
      settle();
      const QImage with = around(focused);
      focused->clearFocus();
      settle();
      const QImage without = around(focused);
      test::savePng(with, name + u"-with"_s);
      test::savePng(without, name + u"-without"_s);
      QVERIFY2(with != without, qPrintable(describe(focused) + u" shows no focus"_s));
      focused->setFocus(Qt::TabFocusReason);
    }
    QVERIFY2(seen.size() > 1, "Tab reached no widget");
  }
};

DAVAD_UI_TEST_MAIN(FocusSeenTest)
#include "tst_focusseen.moc"
