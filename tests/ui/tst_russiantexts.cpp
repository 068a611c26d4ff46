#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "controllerworld.h"
#include "dialoganswerer.h"
#include "platform/os/simcontrol.h"
#include "teststore.h"
#include "ui/pages/adddialog.h"
#include "ui/pages/apppicker_p.h"
#include "ui/pages/appspage.h"
#include "ui/pages/logspage.h"
#include "ui/pages/serverspage.h"
#include "ui/pages/settingspage.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/translation.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

// The buttons of every dialog and the entries of every context menu a user
// meets speak Russian, Qt's own ones included once the start-up has loaded
// Qt's translation.
namespace {

// The texts among `texts` a Russian reader would take for English: Latin
// letters and no Cyrillic one, after the mnemonic marks and the shortcut.
QStringList english(const QStringList& texts) {
  const auto hasScript = [](const QString& text, QChar::Script script) {
    return std::any_of(text.begin(), text.end(), [script](QChar c) { return c.script() == script; });
  };
  QStringList found;
  for (const QString& text : texts) {
    const QString shown = text.section(u'\t', 0, 0).remove(u'&');
    if (hasScript(shown, QChar::Script_Latin) && !hasScript(shown, QChar::Script_Cyrillic))
      found.append(shown);
  }
  return found;
}

QStringList buttonTexts(const QWidget* dialog) {
  QStringList texts;
  for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->isVisible())
      texts.append(button->text());
  return texts;
}

void addEntries(const QMenu* menu, QStringList* texts) {
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible())
      continue;
    texts->append(action->text());
    if (action->menu())
      addEntries(action->menu(), texts);
  }
}

// The entries of the menu that `open` pops up, which is then closed unused.
QStringList menuEntries(const std::function<void()>& open) {
  QStringList texts;
  bool seen = false;
  QObject turn;
  const auto read = [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || seen)
      return;
    seen = true;
    addEntries(menu, &texts);
    menu->close();
  };
  // Read on the next turn, so that a menu run by exec() is caught inside its loop.
  QTimer::singleShot(0, &turn, read);
  open();
  read();
  if (!seen)
    QTest::qWait(0);
  read();
  return texts;
}

// A right click in the middle of a field; a scroll area takes it on its viewport.
void rightClick(QWidget* field) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
    field = area->viewport();
  const QPoint at = field->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
  QApplication::sendEvent(field, &event);
}

template <typename T>
T* named(QWidget* root, const QString& accessibleName) {
  for (T* child : root->findChildren<T*>())
    if (child->accessibleName() == accessibleName)
      return child;
  return nullptr;
}

// A subscription with a link to its site and an announcement, with one server.
StoreDocument subscribed() {
  Subscription s;
  s.id = u"s1"_s;
  s.name = u"Провайдер"_s;
  s.url = u"https://sub.example.org/s1"_s;
  s.webPageUrl = u"https://cabinet.example.org/"_s;
  s.supportUrl = u"https://help.example.org/"_s;
  s.announce = u"Плановые работы"_s;
  s.updatedAt = QDateTime::currentMSecsSinceEpoch();
  Profile own = test::server(u"m"_s, u"Свой"_s);
  own.source = u"ss://own-key"_s;
  StoreDocument document;
  document.subscriptions = {s};
  document.profiles = {test::server(u"a"_s, u"Alpha"_s, u"s1"_s), own};
  document.selectedId = u"a"_s;
  return document;
}

}  // namespace

class RussianTextsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ControllerWorld> m_world;

  AppController& controller() { return m_world->controller(); }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(theme::installQtTranslation(*qApp)); }

  void init() {
    m_world = std::make_unique<test::ControllerWorld>();
    uiState()->clear();
    test::writeSettledStore(*m_world, subscribed());
  }

  void cleanup() { m_world.reset(); }

  // The subscription menu's questions: removal, renaming and the announcement.
  void subscriptionDialogs_data() {
    QTest::addColumn<QString>("entry");
    QTest::addRow("remove") << u"Удалить подписку"_s;
    QTest::addRow("rename") << u"Переименовать…"_s;
    QTest::addRow("announcement") << u"Объявление"_s;
  }

  void subscriptionDialogs() {
    QFETCH(QString, entry);
    ServersPage page(&controller());
    QStringList buttons;
    test::DialogAnswerer answerer([&buttons](QDialog* dialog) {
      buttons = buttonTexts(dialog);
      dialog->reject();
    });
    QTimer::singleShot(0, &page, [&entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      for (QAction* action : menu->actions())
        if (action->text() == entry)
          menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    page.showGroupMenu(u"s1"_s, QPoint(10, 10));
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(!buttons.isEmpty());
    QCOMPARE(english(buttons), QStringList());
  }

  void ownDialogs() {
    QStringList buttons;
    QSet<QString> titles;
    test::DialogAnswerer answerer([&buttons, &titles](QDialog* dialog) {
      buttons += buttonTexts(dialog);
      titles.insert(dialog->windowTitle());
      dialog->reject();
    });
    MainWindow window(&controller(), true);
    window.askAboutService(true);
    ServersPage servers(&controller());
    servers.showAddDialog({}, {});
    os::sim::setProcessTable({{101, L"chrome.exe", L"/opt/chrome.exe", L"Новости"}});
    AppsPage apps(&controller());
    apps.pickRunning();
    apps.pickFile();
    QCOMPARE(titles, (QSet<QString>{u"Нужна служба Davad VPN"_s, u"Добавить"_s, u"Запущенные приложения"_s,
                                    u"Выберите программу"_s}));
    QCOMPARE(english(buttons), QStringList());
  }

  void contextMenus() {
    SettingsPage settings(&controller());
    LogsPage logs(&controller());
    AddDialog add;
    ServersPage servers(&controller());
    const QList<QWidget*> fields{named<QLineEdit>(&settings, u"User-Agent"_s),
                                 named<QSpinBox>(&settings, u"MTU туннеля"_s),
                                 named<QPlainTextEdit>(&settings, u"Блокировать"_s),
                                 logs.findChild<QPlainTextEdit*>(), add.findChild<QPlainTextEdit*>()};
    for (QWidget* field : fields) {
      QVERIFY(field);
      const QStringList entries = menuEntries([field] { rightClick(field); });
      QVERIFY2(!entries.isEmpty(), field->metaObject()->className());
      QCOMPARE(english(entries), QStringList());
    }
    for (const QString& id : {u"m"_s, u"a"_s}) {
      const QStringList entries = menuEntries([&] { servers.showServerMenu(id, QPoint(10, 10)); });
      QVERIFY(!entries.isEmpty());
      QCOMPARE(english(entries), QStringList());
    }
    const QStringList entries = menuEntries([&] { servers.showGroupMenu(u"s1"_s, QPoint(10, 10)); });
    QVERIFY(!entries.isEmpty());
    QCOMPARE(english(entries), QStringList());
  }
};

DAVAD_UI_TEST_MAIN(RussianTextsTest)
#include "tst_russiantexts.moc"
