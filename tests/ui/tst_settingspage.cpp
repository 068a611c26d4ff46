#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "accessiblelookup.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "ed25519signer.h"
#include "fakeservice.h"
#include "firetimer.h"
#include "import/netpolicy_p.h"
#include "testmain.h"
#include "ui/pages/appslist.h"
#include "ui/pages/settingspage.h"
#include "ui/pages/settingspatchhook.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/switch.h"
#include "uitestmain.h"
#include "update/testhooks.h"
#include "update/updater.h"
#include "updatesite.h"
#include "waits.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::test;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Action { Click, KeyDown, TypeAndEnter, TypeAndLeave };

// Every key the page shows, each with a value other than its default.
// The value a combo box or number box shows.
QVariant shownValue(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control))
    return combo->currentIndex();
  return qobject_cast<QSpinBox*>(control)->value();
}

// One notch of a mouse wheel over the middle of the widget (negative: downwards).
void wheel(QWidget* target, int delta) {
  const QPointF at = QRectF(target->rect()).center();
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

QJsonObject everythingChanged() {
  return QJsonObject{
      {u"autoStart"_s, true},
      {u"startMinimized"_s, true},
      {u"autoConnect"_s, true},
      {u"routing"_s, u"bypass-ru"_s},
      {u"subUpdateHours"_s, 6},
      {u"preferredCore"_s, u"xray"_s},
      {u"tunStack"_s, u"gvisor"_s},
      {u"tunMtu"_s, 1500},
      {u"mixedPort"_s, 3080},
      {u"proxyUser"_s, u"someone"_s},
      {u"proxyPass"_s, u"secret"_s},
      {u"allowLan"_s, true},
      {u"ipv6"_s, true},
      {u"hwidEnabled"_s, false},
      {u"subUserAgent"_s, u"Agent/1"_s},
      {u"rulesDirect"_s, QJsonArray{u"a.example"_s}},
      {u"rulesProxy"_s, QJsonArray{u"b.example"_s, u"10.0.0.0/8"_s}},
      {u"rulesBlock"_s, QJsonArray{u"c.example"_s}},
      {u"dnsRemote"_s, u"tls://dns.example"_s},
      {u"dnsDirect"_s, u"8.8.8.8"_s},
      {u"logLevel"_s, u"debug"_s},
  };
}

}  // namespace

class SettingsPageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ControllerWorld> m_world;
  std::unique_ptr<SettingsPage> m_page;
  QList<QJsonObject> m_patches;

  AppController& controller() { return m_world->controller(); }

  // A shown, active page with the advanced part open, or as stored.
  SettingsPage* openPage(bool advanced = true) {
    uiState()->setValue(u"settings/advanced"_s, advanced);
    m_page = std::make_unique<SettingsPage>(&controller());
    m_page->resize(560, 760);
    m_page->show();
    m_page->activateWindow();
    if (!QTest::qWaitForWindowActive(m_page.get()))
      qWarning("the page did not become active");
    return m_page.get();
  }

  template <typename T>
  T* control(const QString& name) {
    return findAccessible<T>(m_page.get(), name);
  }

  // Focus goes to a neutral widget, as when the user clicks elsewhere.
  void leave() { control<QPushButton>(u"Приложения"_s)->setFocus(Qt::MouseFocusReason); }

  QToolButton* copyButton() {
    for (auto* button : m_page->findChildren<QToolButton*>())
      if (button->text() == u"копировать"_s)
        return button;
    return nullptr;
  }

  QLineEdit* lineEditWithPlaceholder(const QString& placeholder) {
    for (auto* edit : m_page->findChildren<QLineEdit*>())
      if (edit->placeholderText() == placeholder)
        return edit;
    return nullptr;
  }

  QPushButton* findButton(const QString& text) {
    for (auto* button : m_page->findChildren<QPushButton*>())
      if (button->text() == text)
        return button;
    return nullptr;
  }

  QLabel* labelWithText(const QString& text) {
    for (auto* label : m_page->findChildren<QLabel*>())
      if (label->text() == text)
        return label;
    return nullptr;
  }

  // The action of the service card, whose only button it is.
  QPushButton* serviceButton() {
    QLabel* title = labelWithText(u"Служба Davad VPN"_s);
    return title ? title->parentWidget()->findChild<QPushButton*>() : nullptr;
  }

  QPushButton* updateButton() {
    for (auto* button : m_page->findChildren<QPushButton*>())
      if (button->toolTip() == u"Скачать новую версию, проверить и установить"_s)
        return button;
    return nullptr;
  }

  QLabel* authNote() { return findNamed<QLabel>(m_page.get(), u"authNote"_s); }

 private Q_SLOTS:
  void init() {
    m_world = std::make_unique<ControllerWorld>();
    uiState()->clear();
    m_patches.clear();
    ui::testhooks::setPatchObserver([this](const QJsonObject& patch) { m_patches.append(patch); });
  }

  void cleanup() {
    ui::testhooks::setPatchObserver({});
    m_page.reset();
    m_world.reset();
  }

  void userActionSendsItsOneKey_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QJsonObject>("patch");
    QTest::addRow("autostart") << u"Запускать вместе с системой"_s << Action::Click << QString()
                               << QJsonObject{{u"autoStart"_s, true}};
    QTest::addRow("minimized") << u"Запускать свёрнутым в трей"_s << Action::Click << QString()
                               << QJsonObject{{u"startMinimized"_s, true}};
    QTest::addRow("auto-connect") << u"Подключаться при запуске"_s << Action::Click << QString()
                                  << QJsonObject{{u"autoConnect"_s, true}};
    QTest::addRow("lan") << u"Доступ из локальной сети"_s << Action::Click << QString()
                         << QJsonObject{{u"allowLan"_s, true}};
    QTest::addRow("ipv6") << u"IPv6"_s << Action::Click << QString() << QJsonObject{{u"ipv6"_s, true}};
    QTest::addRow("hwid") << u"Отправлять идентификатор устройства"_s << Action::Click << QString()
                          << QJsonObject{{u"hwidEnabled"_s, false}};
    QTest::addRow("routing") << u"Какие сайты через VPN"_s << Action::KeyDown << QString()
                             << QJsonObject{{u"routing"_s, u"bypass-lan"_s}};
    // The interval goes out as a number, the other choices as texts.
    QTest::addRow("interval") << u"Обновлять подписку"_s << Action::KeyDown << QString()
                              << QJsonObject{{u"subUpdateHours"_s, 24}};
    QTest::addRow("core") << u"Ядро"_s << Action::KeyDown << QString()
                          << QJsonObject{{u"preferredCore"_s, u"sing-box"_s}};
    QTest::addRow("tun stack") << u"Стек TUN"_s << Action::KeyDown << QString()
                               << QJsonObject{{u"tunStack"_s, u"gvisor"_s}};
    QTest::addRow("log level") << u"Журнал"_s << Action::KeyDown << QString()
                               << QJsonObject{{u"logLevel"_s, u"info"_s}};
    QTest::addRow("mtu") << u"MTU туннеля"_s << Action::TypeAndEnter << u"1500"_s
                         << QJsonObject{{u"tunMtu"_s, 1500}};
    QTest::addRow("port") << u"Локальный порт"_s << Action::TypeAndEnter << u"3080"_s
                          << QJsonObject{{u"mixedPort"_s, 3080}};
    QTest::addRow("login") << u"логин"_s << Action::TypeAndEnter << u"  me  "_s
                           << QJsonObject{{u"proxyUser"_s, u"me"_s}};
    QTest::addRow("password") << u"пароль"_s << Action::TypeAndLeave << u"pw"_s
                              << QJsonObject{{u"proxyPass"_s, u"pw"_s}};
    QTest::addRow("user agent") << u"User-Agent"_s << Action::TypeAndEnter << u" Agent/2 "_s
                                << QJsonObject{{u"subUserAgent"_s, u"Agent/2"_s}};
    QTest::addRow("dns remote") << u"Через VPN"_s << Action::TypeAndLeave << u"tls://dns.example"_s
                                << QJsonObject{{u"dnsRemote"_s, u"tls://dns.example"_s}};
    QTest::addRow("dns direct") << u"Напрямую"_s << Action::TypeAndEnter << u"9.9.9.9"_s
                                << QJsonObject{{u"dnsDirect"_s, u"9.9.9.9"_s}};
    QTest::addRow("direct rules") << u"Напрямую, мимо VPN"_s << Action::TypeAndLeave << u"x.example"_s
                                  << QJsonObject{{u"rulesDirect"_s, QJsonArray{u"x.example"_s}}};
    QTest::addRow("proxy rules") << u"Всегда через VPN"_s << Action::TypeAndLeave << u"y.example"_s
                                 << QJsonObject{{u"rulesProxy"_s, QJsonArray{u"y.example"_s}}};
    QTest::addRow("block rules") << u"Блокировать"_s << Action::TypeAndLeave << u"z.example"_s
                                 << QJsonObject{{u"rulesBlock"_s, QJsonArray{u"z.example"_s}}};
  }

  void userActionSendsItsOneKey() {
    QFETCH(QString, control);
    QFETCH(Action, action);
    QFETCH(QString, typed);
    QFETCH(QJsonObject, patch);
    // The login fields are named by their placeholders, inside the credentials block.
    if (control == u"логин"_s || control == u"пароль"_s)
      controller().updateSettings({{u"proxyUser"_s, QString()}, {u"proxyPass"_s, QString()}});
    openPage();
    QWidget* target = nullptr;
    if (control == u"логин"_s || control == u"пароль"_s) {
      for (auto* edit : m_page->findChildren<QLineEdit*>())
        if (edit->placeholderText() == control)
          target = edit;
    } else {
      target = this->control<QWidget>(control);
    }
    QVERIFY(target);
    m_patches.clear();
    switch (action) {
      case Action::Click:
        QTest::mouseClick(target, Qt::LeftButton);
        break;
      case Action::KeyDown:
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Down);
        break;
      case Action::TypeAndEnter:
      case Action::TypeAndLeave:
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, typed);
        if (action == Action::TypeAndEnter)
          QTest::keyClick(target, Qt::Key_Return);
        else
          leave();
        break;
    }
    QCOMPARE(m_patches, QList<QJsonObject>{patch});
    const QJsonObject stored = controller().settings().toJson();
    for (auto it = patch.begin(); it != patch.end(); ++it)
      QCOMPARE(stored.value(it.key()), it.value());
  }

  void refreshWritesNothingBack() {
    openPage();
    controller().updateSettings(everythingChanged());
    QCOMPARE(m_patches, QList<QJsonObject>{});
    const QJsonObject stored = controller().settings().toJson();
    const QJsonObject changed = everythingChanged();
    for (auto it = changed.begin(); it != changed.end(); ++it)
      QCOMPARE(stored.value(it.key()), it.value());
    // The controls show the new values.
    QVERIFY(control<Switch>(u"Запускать вместе с системой"_s)->isChecked());
    QCOMPARE(control<QComboBox>(u"Какие сайты через VPN"_s)->currentData().toString(), u"bypass-ru"_s);
    QCOMPARE(control<QComboBox>(u"Обновлять подписку"_s)->currentData().toInt(), 6);
    QCOMPARE(control<QSpinBox>(u"MTU туннеля"_s)->value(), 1500);
    QCOMPARE(control<QLineEdit>(u"Через VPN"_s)->text(), u"tls://dns.example"_s);
    QCOMPARE(control<QPlainTextEdit>(u"Всегда через VPN"_s)->toPlainText(), u"b.example\n10.0.0.0/8"_s);
    QCOMPARE(control<QComboBox>(u"Журнал"_s)->currentData().toString(), u"debug"_s);
  }

  void refreshKeepsFocusedLoginOnly_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("kept");
    QTest::addRow("login") << u"логин"_s << true;
    QTest::addRow("password") << u"пароль"_s << true;
    QTest::addRow("user agent") << u"User-Agent"_s << false;
    QTest::addRow("dns") << u"Через VPN"_s << false;
  }

  void refreshKeepsFocusedLoginOnly() {
    QFETCH(QString, field);
    QFETCH(bool, kept);
    openPage();
    QLineEdit* edit = nullptr;
    for (auto* candidate : m_page->findChildren<QLineEdit*>())
      if (candidate->placeholderText() == field || candidate->accessibleName() == field)
        edit = candidate;
    QVERIFY(edit);
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    edit->setText(u"being typed"_s);
    // Another page changes settings while the user types.
    controller().updateSettings(everythingChanged());
    QCOMPARE(edit->text() == u"being typed"_s, kept);
    QCOMPARE(m_patches, QList<QJsonObject>{});
  }

  void unknownIntervalAppendsItsItemOnce() {
    openPage();
    auto* combo = control<QComboBox>(u"Обновлять подписку"_s);
    const int before = combo->count();
    controller().updateSettings({{u"subUpdateHours"_s, 48}});
    QCOMPARE(combo->count(), before + 1);
    QCOMPARE(combo->itemText(before), u"Каждые 48 ч"_s);
    QCOMPARE(combo->itemData(before).toInt(), 48);
    QCOMPARE(combo->currentIndex(), before);
    controller().updateSettings({{u"subUpdateHours"_s, 1}});
    QCOMPARE(combo->currentData().toInt(), 1);
    controller().updateSettings({{u"subUpdateHours"_s, 48}});
    QCOMPARE(combo->count(), before + 1);
    QCOMPARE(combo->currentIndex(), before);
    QCOMPARE(m_patches, QList<QJsonObject>{});
  }

  void storedMtuAboveRangeShowsClamped() {
    controller().updateSettings({{u"tunMtu"_s, 9500}});
    openPage();
    auto* spin = control<QSpinBox>(u"MTU туннеля"_s);
    QCOMPARE(spin->value(), 9000);
    QCOMPARE(controller().settings().tunMtu, 9500);
    QCOMPARE(m_patches, QList<QJsonObject>{});
    // Written only when the user is done with the field.
    spin->setFocus();
    leave();
    QCOMPARE(m_patches, (QList<QJsonObject>{{{u"tunMtu"_s, 9000}}}));
  }

  void ruleListsSendCleanedLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonArray>("sent");
    QTest::addRow("blank and padded lines")
        << u"a.example\n\n   b.example   "_s << QJsonArray{u"a.example"_s, u"b.example"_s};
    QTest::addRow("trailing line feed") << u"a.example\n"_s << QJsonArray{u"a.example"_s};
    QTest::addRow("windows line ends")
        << u"a.example\r\nb.example\r\n"_s << QJsonArray{u"a.example"_s, u"b.example"_s};
    QTest::addRow("only blanks") << u" \n\t\n"_s << QJsonArray{};
  }

  void ruleListsSendCleanedLines() {
    QFETCH(QString, text);
    QFETCH(QJsonArray, sent);
    openPage();
    auto* edit = control<QPlainTextEdit>(u"Блокировать"_s);
    edit->setFocus();
    edit->setPlainText(text);
    leave();
    QCOMPARE(m_patches, (QList<QJsonObject>{{{u"rulesBlock"_s, sent}}}));
  }

  void leavingRulesUnchangedSendsThemAgain() {
    controller().updateSettings({{u"rulesDirect"_s, QJsonArray{u"a.example"_s}}});
    openPage();
    auto* edit = control<QPlainTextEdit>(u"Напрямую, мимо VPN"_s);
    edit->setFocus();
    leave();
    edit->setFocus();
    leave();
    const QJsonObject once{{u"rulesDirect"_s, QJsonArray{u"a.example"_s}}};
    QCOMPARE(m_patches, (QList<QJsonObject>{once, once}));
  }

  void copyCredentials() {
    controller().updateSettings({{u"proxyUser"_s, u"user1"_s}, {u"proxyPass"_s, u"pass1"_s}});
    openPage();
    QSignalSpy notices(&controller(), &AppController::notice);
    QApplication::clipboard()->setText(u"before"_s);
    auto* copy = copyButton();
    QVERIFY(copy);
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), u"user1:pass1"_s);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Логин и пароль локального порта скопированы"_s);
    QCOMPARE(notices.at(0).at(1).toBool(), false);
  }

  void emptyCredentialsCopyNothing_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addRow("both empty") << QString() << QString();
    QTest::addRow("no password") << u"user1"_s << QString();
  }

  void emptyCredentialsCopyNothing() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    controller().updateSettings({{u"proxyUser"_s, user}, {u"proxyPass"_s, pass}});
    openPage();
    QSignalSpy notices(&controller(), &AppController::notice);
    QApplication::clipboard()->setText(u"before"_s);
    copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(notices.size(), 0);
    QCOMPARE(authNote()->text(), u"Сейчас локальный порт открыт без пароля."_s);
  }

  void newCredentialsSendBothKeysOnce() {
    openPage();
    QSignalSpy notices(&controller(), &AppController::notice);
    QLineEdit* user = lineEditWithPlaceholder(u"логин"_s);
    user->setFocus();
    QVERIFY(user->hasFocus());
    m_patches.clear();
    findButton(u"Сменить логин и пароль"_s)->click();
    const QJsonObject patch = m_patches.last();
    QCOMPARE(patch.keys(), (QStringList{u"proxyPass"_s, u"proxyUser"_s}));
    QVERIFY(QRegularExpression(u"^[0-9a-f]{12}$"_s).match(patch.value(u"proxyUser"_s).toString()).hasMatch());
    QVERIFY(QRegularExpression(u"^[0-9a-f]{24}$"_s).match(patch.value(u"proxyPass"_s).toString()).hasMatch());
    // The field that had the focus shows the new login too.
    QCOMPARE(user->text(), patch.value(u"proxyUser"_s).toString());
    QCOMPARE(controller().settings().proxyPass, patch.value(u"proxyPass"_s).toString());
    QVERIFY(!controller().localAuthAuto());
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Созданы новые случайные логин и пароль"_s);
    QCOMPARE(
        authNote()->text(),
        u"Действует ваш пароль. В режиме «Только браузер» программы спросят его при первом обращении."_s);
  }

  void authNoteFollowsTheEffectiveLogin_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QString>("note");
    const QString dropped =
        u"В режиме «Только браузер» созданный приложением пароль не требуется: системный прокси не умеет его "
        "передавать. Задайте свой — тогда программы будут его спрашивать."_s;
    QTest::addRow("tun") << u"tun"_s << false << u"Пароль создан приложением и действует."_s;
    QTest::addRow("proxy") << u"proxy"_s << false << dropped;
    QTest::addRow("proxy with lan") << u"proxy"_s << true
                                    << dropped +
                                           u" Доступ из локальной сети в этом режиме включится только со "
                                           u"своим паролем: без пароля порт в "
                                           "сеть не открывается."_s;
  }

  void authNoteFollowsTheEffectiveLogin() {
    QFETCH(QString, mode);
    QFETCH(bool, allowLan);
    QVERIFY(controller().localAuthAuto());
    controller().updateSettings({{u"mode"_s, mode}, {u"allowLan"_s, allowLan}});
    openPage();
    QTEST(authNote()->text(), "note");
  }

  void advancedPartOpensAndRemembers() {
    openPage(false);
    auto* header = control<Card>(u"Расширенные настройки"_s);
    QVERIFY(!control<QComboBox>(u"Ядро"_s)->isVisible());
    QTest::keyClick(header, Qt::Key_Space);
    QVERIFY(control<QComboBox>(u"Ядро"_s)->isVisible());
    QCOMPARE(uiState()->value(u"settings/advanced"_s).toBool(), true);
    QCOMPARE(findNamed<QLabel>(header, u"advancedSummary"_s)->text(), u"Нажмите, чтобы скрыть"_s);

    m_page = std::make_unique<SettingsPage>(&controller());
    m_page->show();
    QVERIFY(control<QComboBox>(u"Ядро"_s)->isVisible());
    QTest::keyClick(control<Card>(u"Расширенные настройки"_s), Qt::Key_Space);
    QVERIFY(!control<QComboBox>(u"Ядро"_s)->isVisible());
    QCOMPARE(uiState()->value(u"settings/advanced"_s).toBool(), false);
    QCOMPARE(findNamed<QLabel>(m_page.get(), u"advancedSummary"_s)->text(),
             u"Ядро, локальный порт и пароль, DNS, свои правила, журнал"_s);
  }

  void scrollPositionSurvivesARebuild() {
    openPage(true);
    QScrollBar* bar = m_page->findChild<QScrollArea*>()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() >= 800);
    bar->setValue(800);
    m_page.reset();
    openPage(true);
    bar = m_page->findChild<QScrollArea*>()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), 800);
    // Restored once: the content changing later leaves the user's position alone.
    bar->setValue(100);
    QTest::keyClick(control<Card>(u"Расширенные настройки"_s), Qt::Key_Space);
    QTest::keyClick(control<Card>(u"Расширенные настройки"_s), Qt::Key_Space);
    QTRY_VERIFY(bar->maximum() >= 800);
    QCOMPARE(bar->value(), 100);

    // Content shorter than the old position stays at the top.
    m_page.reset();
    uiState()->setValue(u"settings/advanced"_s, false);
    m_page = std::make_unique<SettingsPage>(&controller());
    m_page->resize(560, 2400);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    bar = m_page->findChild<QScrollArea*>()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->maximum() < 800);
  }

  // Passing over a value control with the wheel scrolls the page and changes nothing.
  void wheelOverAValueControlScrollsThePage() {
    openPage(true);
    QSignalSpy appearance(m_page.get(), &SettingsPage::appearanceChanged);
    QScrollBar* bar = m_page->findChild<QScrollArea*>()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QList<QWidget*> controls;
    for (auto* combo : m_page->findChildren<QComboBox*>())
      controls.append(combo);
    for (auto* spin : m_page->findChildren<QSpinBox*>())
      controls.append(spin);
    for (QWidget* target : std::as_const(controls)) {
      const QString name = target->accessibleName();
      const QVariant before = shownValue(target);
      bar->setValue(0);
      wheel(target, -120);
      QVERIFY2(bar->value() > 0, qPrintable(name));
      QVERIFY2(shownValue(target) == before, qPrintable(name));
    }
    leave();
    QCOMPARE(m_patches, QList<QJsonObject>{});
    QCOMPARE(appearance.size(), 0);
    QVERIFY(!uiState()->contains(u"appearance/theme"_s));
  }

  // The user who has put the focus into a number box still steps it with the wheel.
  void wheelStepsAFocusedNumberBox() {
    openPage(true);
    QScrollBar* bar = m_page->findChild<QScrollArea*>()->verticalScrollBar();
    auto* spin = control<QSpinBox>(u"MTU туннеля"_s);
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    const int scrolled = bar->value();
    const int before = spin->value();
    wheel(spin, -120);
    QCOMPARE(spin->value(), before - 100);
    QCOMPARE(bar->value(), scrolled);
    leave();
    QCOMPARE(m_patches, (QList<QJsonObject>{{{u"tunMtu"_s, before - 100}}}));
  }

  void appearanceWritesTheViewState() {
    openPage();
    QSignalSpy changed(m_page.get(), &SettingsPage::appearanceChanged);
    auto* theme = control<QComboBox>(u"Тема"_s);
    // The stored style again: nothing to rebuild.
    theme->setFocus();
    QTest::keyClick(theme, Qt::Key_Up);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!uiState()->contains(u"appearance/theme"_s));
    QTest::keyClick(theme, Qt::Key_Down);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(uiState()->value(u"appearance/theme"_s).toString(), u"black"_s);

    auto* glass = control<Switch>(u"Liquid Glass"_s);
    QTest::mouseClick(glass, Qt::LeftButton);
    QTest::mouseClick(glass, Qt::LeftButton);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(uiState()->value(u"appearance/liquid"_s).toBool(), false);

    auto* notifications = control<Switch>(u"Уведомления"_s);
    QVERIFY(notifications->isChecked());
    QTest::mouseClick(notifications, Qt::LeftButton);
    QCOMPARE(uiState()->value(u"notifications"_s).toBool(), false);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(m_patches, QList<QJsonObject>{});
  }

  void appsButtonOpensTheAppsPage() {
    openPage();
    QSignalSpy open(m_page.get(), &SettingsPage::openApps);
    control<QPushButton>(u"Приложения"_s)->click();
    QCOMPARE(open.size(), 1);
  }

  void routingNoteShowsForAWholeForeignConfiguration_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("shown");
    QTest::addRow("whole configuration") << u"config"_s << u"a"_s << true;
    QTest::addRow("single outbound") << u"outbound"_s << u"a"_s << false;
    QTest::addRow("share link") << QString() << u"a"_s << false;
    QTest::addRow("another server selected") << u"config"_s << u"b"_s << false;
  }

  void routingNoteShowsForAWholeForeignConfiguration() {
    QFETCH(QString, kind);
    QFETCH(QString, selected);
    Profile server = test::server(u"a"_s);
    if (!kind.isEmpty()) {
      CustomConfig custom;
      custom.kind = kind;
      custom.json = QJsonObject{{u"outbounds"_s, QJsonArray{}}};
      server.custom = custom;
    }
    StoreDocument document;
    document.profiles = {server, test::server(u"b"_s)};
    document.selectedId = selected;
    test::writeStore(*m_world, document);
    openPage();
    QTEST(findNamed<QLabel>(m_page.get(), u"routingNote"_s)->isVisible(), "shown");
  }

  // A field that holds the focus when the page goes away (the hidden window is
  // destroyed) must not write from a half-destroyed page.
  void destroyingThePageWhileEditingIsSafe_data() {
    QTest::addColumn<QString>("control");
    QTest::addRow("spin box") << u"Локальный порт"_s;
    QTest::addRow("line edit") << u"User-Agent"_s;
    QTest::addRow("rule list") << u"Блокировать"_s;
  }

  void destroyingThePageWhileEditingIsSafe() {
    QFETCH(QString, control);
    openPage();
    QWidget* field = this->control<QWidget>(control);
    field->setFocus();
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, u"4"_s);
    const QJsonObject before = controller().settings().toJson();
    m_page.reset();
    QCOMPARE(controller().settings().toJson(), before);
  }

  void serviceCardFollowsTheService_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("role");
    QTest::addRow("current") << u"0.5.8"_s << u"Удалить"_s << u"danger"_s;
    QTest::addRow("no version") << QString() << u"Удалить"_s << u"danger"_s;
    QTest::addRow("older") << u"0.5.7"_s << u"Обновить"_s << u"primary"_s;
  }

  void serviceCardFollowsTheService() {
    QFETCH(QString, version);
    QFETCH(QString, button);
    QFETCH(QString, role);
    openPage();
    QPushButton* action = serviceButton();
    QCOMPARE(action->text(), u"Установить"_s);
    QCOMPARE(action->objectName(), u"primary"_s);
    QVERIFY(action->isEnabled());

    QJsonObject hello = FakeService::helloEvent();
    if (version.isEmpty())
      hello.remove(u"version"_s);
    else
      hello.insert(u"version"_s, version);
    m_world->startService().setReplies(u"hello"_s, {hello});
    QTRY_COMPARE_WITH_TIMEOUT(action->text(), button, kWaitMs);
    QCOMPARE(action->objectName(), role);
    QVERIFY(labelWithText(u"Ядра: sing-box 1.11.4 · Xray 25.1.30"_s));
  }

  void updateBlockFollowsTheUpdater() {
    update::testhooks::setManifestUrl(u"https://127.0.0.1:9/latest.json"_s);
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
    controller().updater()->restoreLastCheck(earlier, u"Установлена последняя версия"_s);
    openPage();
    auto* status = findNamed<QLabel>(m_page.get(), u"updateStatus"_s);
    QCOMPARE(status->text(), u"Установлена последняя версия"_s);
    QVERIFY(labelWithText(u"Последняя проверка: "_s + earlier.toString(u"dd.MM.yyyy HH:mm"_s)));
    QVERIFY(!findButton(u"Что нового"_s)->isVisible());

    QPushButton* check = findButton(u"Проверить обновления"_s);
    check->click();
    QCOMPARE(check->text(), u"Проверяем…"_s);
    QVERIFY(!check->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), kWaitMs);
    QCOMPARE(check->text(), u"Проверить обновления"_s);
    QCOMPARE(controller().updater()->outcome(), Updater::Failed);
    QCOMPARE(status->text(), controller().updater()->lastCheckText());
    QCOMPARE(status->styleSheet(), u"color: %1;"_s.arg(theme::danger.name()));
    update::testhooks::setManifestUrl(QString());
  }

  void updateBlockOffersARelease() {
    UpdateSite site;
    QVERIFY(site.isListening());
    UpdateSite::trustCertificate();
    netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s});
    const Ed25519Signer publisher(fixtureSeed(u"publisher"_s));
    update::testhooks::setBuiltInKeys({publisher.publicKeyBase64()});
    update::testhooks::setManifestUrl(site.url(u"/latest.json"_s));
    const QByteArray manifest = QJsonDocument(QJsonObject{{u"windows"_s,
                                                           QJsonObject{
                                                               {u"version"_s, u"0.6.0"_s},
                                                               {u"url"_s, site.url(u"/setup.exe"_s)},
                                                               {u"sha256"_s, QString(64, u'a')},
                                                               {u"notes"_s, u"Исправления"_s},
                                                               {u"critical"_s, true},
                                                           }}})
                                    .toJson();
    site.serve(u"/latest.json"_s, manifest);
    site.serve(u"/latest.json.sig"_s, publisher.signatureFile(manifest));

    openPage();
    findButton(u"Проверить обновления"_s)->click();
    auto* status = findNamed<QLabel>(m_page.get(), u"updateStatus"_s);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), u"Доступна версия 0.6.0 — важное обновление"_s, kWaitMs);
    QCOMPARE(status->styleSheet(), u"color: %1;"_s.arg(theme::warn.name()));
    QPushButton* update = updateButton();
    QVERIFY(update->isVisible());
    QVERIFY(update->isEnabled());
    QCOMPARE(update->text(), u"Обновить"_s);
    QVERIFY(findButton(u"Что нового"_s)->isVisible());
    QVERIFY(labelWithText(u"Последняя проверка: сегодня в "_s +
                          controller().updater()->lastCheck().toString(u"HH:mm"_s)));

    update::testhooks::setManifestUrl(QString());
    update::testhooks::resetBuiltInKeys();
    netpolicy::testhooks::resetTrustedDomains();
  }

  void serviceButtonIsBusyWhileItsCommandRuns() {
    QVERIFY(
        QFile::copy(QStringLiteral(DAVAD_FAKE_SERVICE_EXE), m_world->dataPath(u"davad-vpn-service.exe"_s)));
    openPage();
    QSignalSpy notices(&controller(), &AppController::notice);
    QPushButton* action = serviceButton();
    action->click();
    QCOMPARE(controller().serviceOp(), ServiceOp::Installing);
    QCOMPARE(action->text(), u"Устанавливаем…"_s);
    QVERIFY(!action->isEnabled());
    QVERIFY(labelWithText(u"Устанавливаем службу… Подтвердите запрос Windows, если он появился."_s));
    QTRY_COMPARE_WITH_TIMEOUT(controller().serviceOp(), ServiceOp::None, kWaitMs);
    QVERIFY(action->isEnabled());
    QCOMPARE(notices.size(), 1);
    QCOMPARE(serviceExeRuns(*m_world), QStringList{u"--install"_s});
  }

  void appsNoteFollowsTheAppsSetting() {
    openPage();
    auto* note = findNamed<QLabel>(m_page.get(), u"appsNote"_s);
    QCOMPARE(note->text(), appsSummary(u"all"_s, 0));
    controller().updateSettings(
        {{u"appMode"_s, u"include"_s}, {u"apps"_s, QJsonArray{u"a.exe"_s, u"b.exe"_s}}});
    QCOMPARE(note->text(), appsSummary(u"include"_s, 2));
    QVERIFY(note->text() != appsSummary(u"all"_s, 0));
  }
};

DAVAD_UI_TEST_MAIN(SettingsPageTest)
#include "tst_settingspage.moc"
