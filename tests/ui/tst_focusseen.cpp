#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "accessiblelookup.h"
#include "app/appcontroller.h"
#include "capture.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "looks.h"
#include "platform/os/simcontrol.h"
#include "teststore.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/focusoutline.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

// The control that shows the focus of `widget`: the control whose focus
// proxy it is (a spin box for its text field, not a button box for its
// default button), else the widget itself.
QWidget* controlOf(QWidget* widget) {
  while (widget->parentWidget() && widget->parentWidget()->focusProxy() == widget &&
         (widget->parentWidget()->focusPolicy() & Qt::TabFocus))
    widget = widget->parentWidget();
  return widget;
}

// The part of the window a little wider than `control`.
QRect aroundControl(QWidget* control) {
  QWidget* window = control->window();
  return QRect(control->mapTo(window, QPoint()), control->size()).adjusted(-4, -4, 4, 4) & window->rect();
}

// The window around `control`, a little wider than it, as a person sees
// it: a mark drawn over the control's neighbours counts. For a control that
// the focus outline marks, only the ring around it counts: inside, a text
// field's caret and the style's own border colour change with the focus too,
// and neither is the mark.
QImage focusPicture(QWidget* control) {
  QWidget* window = control->window();
  const QRect own(control->mapTo(window, QPoint()), control->size());
  const QRect box = aroundControl(control);
  QImage picture = window->grab(box).toImage();
  if (!showsOwnFocus(control)) {
    QPainter painter(&picture);
    painter.fillRect(own.translated(-box.topLeft()), Qt::black);
  }
  return picture;
}

// The focus picture of a list with its current row blacked out: what a
// second focus look, around the whole list, would change.
QImage besideCurrentRow(QImage picture, QAbstractItemView* view) {
  const QRect row = view->visualRect(view->currentIndex());
  const QPoint at = view->viewport()->mapTo(view->window(), row.topLeft()) - aroundControl(view).topLeft();
  QPainter painter(&picture);
  painter.fillRect(QRect(at, row.size()), Qt::black);
  return picture;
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

// Tab goes round `scope` (a page or a dialog) from the widget that has the
// focus; each widget that takes it looks different with it than without
// it, and in a list the arrow keys move a mark that can be seen. Pictures
// are named after `tag`.
void walkFocus(QWidget* scope, const QString& tag) {
  QList<QPointer<QWidget>> seen;
  for (int step = 0; step < 100; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    if (seen.contains(focused))
      break;
    seen.append(focused);
    if (!scope->isAncestorOf(focused))
      continue;
    const QString name = u"focus-%1-%2"_s.arg(tag).arg(seen.size());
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
    QWidget* control = controlOf(focused);
    settle();
    const QImage with = focusPicture(control);
    focused->clearFocus();
    settle();
    const QImage without = focusPicture(control);
    test::savePng(with, name + u"-with"_s);
    test::savePng(without, name + u"-without"_s);
    QVERIFY2(with != without, qPrintable(describe(focused) + u" shows no focus"_s));
    if (auto* view = qobject_cast<QAbstractItemView*>(focused))
      QVERIFY2(besideCurrentRow(with, view) == besideCurrentRow(without, view),
               qPrintable(describe(focused) + u" shows its focus besides its current row"_s));
    focused->setFocus(Qt::TabFocusReason);
  }
  QVERIFY2(seen.size() > 1, "Tab reached no widget");
}

// The dialogs the window opens, each as a user reaches it.
enum class Dialog { Add, Picker, ServiceOffer };

}  // namespace

Q_DECLARE_METATYPE(Dialog)

class FocusSeenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ControllerWorld> m_world;

  // A store that fills every page: a subscription with a cabinet, servers
  // in it and of the user's own, and programs on the per-application page.
  void writeStore() {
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
  }

  static void showActive(MainWindow& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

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

  void everyFocusIsSeen() {
    QFETCH(int, page);
    writeStore();
    MainWindow window(&m_world->controller(), true);
    window.setCurrentPage(page);
    showActive(window);
    QWidget* shown = window.findChild<QStackedWidget*>()->currentWidget();
    shown->setFocus(Qt::OtherFocusReason);
    walkFocus(shown, test::dataTag());
  }

  void everyFocusIsSeenInDialogs_data() {
    QTest::addColumn<Dialog>("dialog");
    QTest::newRow("add dialog") << Dialog::Add;
    QTest::newRow("running programs picker") << Dialog::Picker;
    QTest::newRow("service offer") << Dialog::ServiceOffer;
  }

  void everyFocusIsSeenInDialogs() {
    QFETCH(Dialog, dialog);
    writeStore();
    os::sim::setProcessTable({{101, L"chrome.exe", L"/opt/chrome.exe", L"Новости"},
                              {102, L"code.exe", L"/opt/code.exe", L"main.cpp"},
                              {103, L"steam.exe", L"/opt/steam.exe", L""},
                              {104, L"vlc.exe", L"/opt/vlc.exe", L""}});
    MainWindow window(&m_world->controller(), true);
    window.setCurrentPage(dialog == Dialog::Picker ? MainWindow::Apps : MainWindow::Servers);
    showActive(window);

    test::DialogAnswerer answerer([](QDialog* shown) {
      // A failed check returns from here only: the dialog is closed either way.
      [shown] {
        shown->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        shown->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), shown);
        walkFocus(shown, test::dataTag());
      }();
      shown->reject();
    });
    switch (dialog) {
      case Dialog::Add:
        test::findAccessible<QToolButton>(&window, u"Добавить подписку или сервер"_s)->click();
        break;
      case Dialog::Picker:
        for (QPushButton* button : window.findChildren<QPushButton*>())
          if (button->text() == u"Добавить запущенное"_s)
            button->click();
        break;
      case Dialog::ServiceOffer:
        window.askAboutService(false);
        break;
    }
    QCOMPARE(answerer.answered(), 1);
  }
};

DAVAD_UI_TEST_MAIN(FocusSeenTest)
#include "tst_focusseen.moc"
