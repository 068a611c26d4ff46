#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "app/appcontroller.h"
#include "capture.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "looks.h"
#include "menudriver.h"
#include "model/util_ids.h"
#include "teststore.h"
#include "ui/pages/appicon.h"
#include "ui/pages/appspage.h"
#include "ui/pages/homepage.h"
#include "ui/pages/serverspage.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/toast.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

// A name as long as a careless provider or program makes it, with no place
// to break a line.
const QString kLong = QString(300, u'W');

// Whether `widget` is in sight across: its rectangle clipped by every
// ancestor, its window and the screen keeps its whole width. (A page may
// run below the window's bottom; that is what scrolling is for.)
bool wholeAcross(const QWidget* widget) {
  const QWidget* window = widget->window();
  const int left = widget->mapTo(window, QPoint()).x();
  const int right = left + widget->width();
  int seenLeft = std::max(left, 0);
  int seenRight = std::min(right, window->width());
  for (const QWidget* outer = widget->parentWidget(); outer && outer != window;
       outer = outer->parentWidget()) {
    const int x = outer->mapTo(window, QPoint()).x();
    seenLeft = std::max(seenLeft, x);
    seenRight = std::min(seenRight, x + outer->width());
  }
  const QRect screen = window->screen()->availableGeometry().translated(-window->mapToGlobal(QPoint()));
  return std::max(seenLeft, screen.left()) == left && std::min(seenRight, screen.right() + 1) == right;
}

QString nameOf(const QWidget* widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
    return button->text();
  return widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                            : widget->accessibleName();
}

// Every control of `place` is in sight across, and every label keeps within
// its own box (a label wider than its box shows a cut text and has pushed
// its row).
void checkFits(QWidget* place) {
  test::savePng(test::capture(place->window()), u"longname-"_s + test::dataTag());
  for (const QWidget* widget : place->findChildren<QWidget*>()) {
    if (!widget->isVisible())
      continue;
    if (qobject_cast<const QAbstractButton*>(widget) || widget->property("clickable").toBool())
      QVERIFY2(wholeAcross(widget), qPrintable(nameOf(widget) + u" is out of sight"_s));
    if (const auto* label = qobject_cast<const QLabel*>(widget))
      QVERIFY2(label->minimumSizeHint().width() <= label->width(),
               qPrintable(u"a label is %1 px wide in a box of %2: "_s.arg(label->minimumSizeHint().width())
                              .arg(label->width()) +
                          label->text().left(40)));
  }
}

// Where the long names are shown; a dialog is opened from a subscription's menu.
enum class Place { AppsPage, HomePage, ServersPage, GroupMenuDialog, Notice };

template <typename Page>
void showPage(Page& page) {
  page.resize(420, 760);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
}

}  // namespace

Q_DECLARE_METATYPE(Place)

class LongNamesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ControllerWorld> m_world;

 private Q_SLOTS:
  void initTestCase() { test::applyStyledLook(theme::Style::Green, false); }
  void cleanupTestCase() { test::resetLook(); }
  void init() {
    m_world = std::make_unique<test::ControllerWorld>();
    uiState()->clear();
  }
  void cleanup() { m_world.reset(); }

  void placesKeepTheirControlsInSight_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("failing");     // the subscription's last update failed
    QTest::addColumn<bool>("announcing");  // the subscription carries an announcement
    QTest::addColumn<bool>("dismissed");   // its banner was closed: it shows inside the card
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("apps page: program name and path")
        << Place::AppsPage << false << false << false << QString();
    QTest::newRow("home page: server name") << Place::HomePage << false << false << false << QString();
    QTest::newRow("home page: subscription title, status and announcement banner")
        << Place::HomePage << true << true << false << QString();
    QTest::newRow("home page: announcement inside the subscription card")
        << Place::HomePage << false << true << true << QString();
    QTest::newRow("servers page: subscription and server")
        << Place::ServersPage << false << false << false << QString();
    QTest::newRow("subscription removal question")
        << Place::GroupMenuDialog << false << false << false << u"Удалить подписку"_s;
    QTest::newRow("announcement box") << Place::GroupMenuDialog << false << true << false << u"Объявление"_s;
    QTest::newRow("notice") << Place::Notice << false << false << false << QString();
  }

  void placesKeepTheirControlsInSight() {
    QFETCH(Place, place);
    QFETCH(bool, failing);
    QFETCH(bool, announcing);
    QFETCH(bool, dismissed);
    QFETCH(QString, menuItem);
    StoreDocument store;
    Subscription subscription = test::subscription(u"s1"_s, kLong);
    if (failing)
      subscription.lastError = u"Ошибка: "_s + kLong;
    if (announcing)
      subscription.announce = kLong;
    store.subscriptions = {subscription};
    store.profiles = {test::server(u"a"_s, kLong, u"s1"_s), test::server(u"b"_s, u"Short"_s)};
    store.selectedId = u"a"_s;
    store.settings.appMode = appmode::include;
    const QString program = kLong + u".exe"_s;
    store.settings.apps = {program, u"short.exe"_s};
    rememberPath(program, u"C:/"_s + kLong + u"/"_s + program);
    if (dismissed)
      uiState()->setValue(uikey::dismissedAnnounce, hashId(kLong));
    test::writeSettledStore(*m_world, store);
    AppController* controller = &m_world->controller();

    switch (place) {
      case Place::AppsPage: {
        AppsPage page(controller);
        showPage(page);
        QCOMPARE(page.findChildren<QWidget*>(u"appRow"_s).size(), 2);
        checkFits(&page);
        break;
      }
      case Place::HomePage: {
        HomePage page(controller);
        showPage(page);
        checkFits(&page);
        break;
      }
      case Place::ServersPage: {
        ServersPage page(controller);
        showPage(page);
        checkFits(&page);
        break;
      }
      case Place::Notice: {
        QWidget window;
        auto* toast = new Toast(&window);
        showPage(window);
        toast->showMessage(u"Подписка «%1» обновлена"_s.arg(kLong), false);
        checkFits(&window);
        break;
      }
      case Place::GroupMenuDialog: {
        ServersPage page(controller);
        showPage(page);
        test::DialogAnswerer answerer([](QDialog* dialog) {
          checkFits(dialog);
          dialog->reject();
        });
        test::MenuDriver menu;
        menu.next(menuItem);
        page.showGroupMenu(u"s1"_s, page.mapToGlobal(QPoint(10, 10)));
        QCOMPARE(answerer.answered(), 1);
        break;
      }
    }
  }
};

DAVAD_UI_TEST_MAIN(LongNamesTest)
#include "tst_longnames.moc"
