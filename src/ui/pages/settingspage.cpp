#include "ui/pages/settingspage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/appcontroller.h"
#include "model/models.h"
#include "ui/pages/pageparts_p.h"
#include "ui/pages/settingsbuilders_p.h"
#include "ui/pages/settingspatchhook.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/iconlabel.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/wheelguard.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad::ui {

namespace {

// Notes are found by name; their colour comes from their own style sheet.
QLabel* noteLabel(const QString& name, const QColor& colour, QWidget* parent) {
  QLabel* label = makeLabel(QString(), 12, 400, colour, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QSpinBox* makeSpin(int low, int high, int step, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(low, high);
  spin->setSingleStep(step);
  spin->setFixedWidth(90);
  guardWheel(spin);
  return spin;
}

QLineEdit* makeEdit(const QString& placeholder, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(placeholder);
  return edit;
}

}  // namespace

SettingsPage::SettingsPage(AppController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
  QVBoxLayout* column = buildFrame();
  buildAppCard(addSection(column, QStringLiteral("Приложение")));
  buildLookCard(addSection(column, QStringLiteral("Оформление")));
  buildServiceCard(addSection(column, QStringLiteral("Фоновая служба")));
  buildConnectionCard(addSection(column, QStringLiteral("Подключение")));

  column->addSpacing(12);
  buildAdvancedHeader(column);
  m_advancedBox = new QWidget(column->parentWidget());
  auto* advanced = new QVBoxLayout(m_advancedBox);
  advanced->setContentsMargins(0, 0, 0, 0);
  advanced->setSpacing(8);
  column->addWidget(m_advancedBox);
  buildCoreCard(addSection(advanced, QStringLiteral("Ядро и локальный порт")));
  buildSubscriptionsCard(addSection(advanced, QStringLiteral("Подписки")));
  buildRulesCard(addSection(advanced, QStringLiteral("Свои правила")));
  buildDnsCard(addSection(advanced, QStringLiteral("DNS")));
  buildDiagnosticsCard(addSection(advanced, QStringLiteral("Диагностика")));
  showAdvanced(uiState()->value(uikey::settingsAdvanced, false).toBool());

  buildAboutCard(addSection(column, QStringLiteral("О программе")));
  column->addStretch(1);

  bindControls();
  connect(m_controller, &AppController::settingsChanged, this, &SettingsPage::refresh);
  connect(m_controller, &AppController::profilesChanged, this, &SettingsPage::refreshRoutingNote);
  connect(m_controller, &AppController::serviceChanged, this, &SettingsPage::refreshService);
  Updater* updater = m_controller->updater();
  connect(updater, &Updater::checkingChanged, this, &SettingsPage::refreshUpdate);
  connect(updater, &Updater::releaseChanged, this, &SettingsPage::refreshUpdate);
  if (UpdateInstaller* installer = m_controller->installer())
    connect(installer, &UpdateInstaller::changed, this, &SettingsPage::refreshUpdate);

  refresh();
  refreshService();
  refreshUpdate();
  // The service's greeting may arrive just after the page was built.
  auto* serviceTimer = new QTimer(this);
  serviceTimer->setObjectName(QStringLiteral("serviceRefresh"));
  serviceTimer->setSingleShot(true);
  serviceTimer->setInterval(600);
  connect(serviceTimer, &QTimer::timeout, this, &SettingsPage::refreshService);
  serviceTimer->start();
}

QVBoxLayout* SettingsPage::buildFrame() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  keepScrollPosition(scroll->verticalScrollBar());

  // In place before it is filled: moving a filled tree re-styles all of it.
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 4, 16, 20);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Настройки"), content);
  title->setObjectName(QStringLiteral("title"));
  column->addWidget(title);
  return column;
}

void SettingsPage::keepScrollPosition(QScrollBar* bar) {
  // The last scroll position of this run, so that a rebuilt page opens where the old one was.
  static int s_scroll = 0;
  connect(bar, &QScrollBar::valueChanged, this, [](int value) { s_scroll = value; });
  if (s_scroll <= 0)
    return;
  // The content grows in steps while it is laid out; restore once it is tall enough. The
  // handler ends itself by its connection: destroying the connection's context inside
  // the signal's own emission would leave the toolkit reading freed memory.
  const int wanted = s_scroll;
  auto restore = std::make_shared<QMetaObject::Connection>();
  *restore = connect(bar, &QScrollBar::rangeChanged, this, [bar, wanted, restore](int, int max) {
    if (max < wanted)
      return;
    QObject::disconnect(*restore);
    bar->setValue(wanted);
  });
}

void SettingsPage::buildAppCard(QVBoxLayout* card) {
  m_autoStartSwitch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("Запускать вместе с системой"), {}, m_autoStartSwitch);
  m_minimizedSwitch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("Запускать свёрнутым в трей"), {}, m_minimizedSwitch);
  auto* notifySwitch = new Switch(card->parentWidget());
  notifySwitch->setChecked(uiState()->value(uikey::notifications, uikey::notificationsDefault).toBool());
  connect(notifySwitch, &Switch::toggled, this,
          [](bool on) { uiState()->setValue(uikey::notifications, on); });
  addRow(card, QStringLiteral("Уведомления"),
         QStringLiteral("О подключении, отключении, скором окончании подписки и новых версиях"),
         notifySwitch);
  m_autoConnectSwitch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("Подключаться при запуске"), {}, m_autoConnectSwitch);
}

void SettingsPage::buildLookCard(QVBoxLayout* card) {
  QComboBox* themeCombo = makeCombo({{QStringLiteral("Зелёная"), QStringLiteral("green")},
                                     {QStringLiteral("Чёрная"), QStringLiteral("black")}},
                                    card->parentWidget());
  themeCombo->setCurrentIndex(theme::style() == theme::Style::Black ? 1 : 0);
  connect(themeCombo, &QComboBox::activated, this, [this, themeCombo] {
    const QString chosen = themeCombo->currentData().toString();
    if (chosen == uiState()->value(uikey::theme, uikey::themeDefault).toString())
      return;
    uiState()->setValue(uikey::theme, chosen);
    Q_EMIT appearanceChanged();
  });
  addRow(card, QStringLiteral("Тема"), {}, themeCombo);
  auto* glassSwitch = new Switch(card->parentWidget());
  glassSwitch->setChecked(theme::liquid());
  connect(glassSwitch, &Switch::toggled, this, [this](bool on) {
    uiState()->setValue(uikey::liquid, on);
    Q_EMIT appearanceChanged();
  });
  addRow(
      card, QStringLiteral("Liquid Glass"),
      QStringLiteral("Стеклянные панели с бликами и светящимися краями поверх мягкой подсветки — для зелёной "
                     "и чёрной темы. На очень слабых компьютерах может снизить плавность."),
      glassSwitch);
}

void SettingsPage::buildConnectionCard(QVBoxLayout* card) {
  m_routingCombo = makeCombo({{QStringLiteral("Все сайты"), routing::global},
                              {QStringLiteral("Все, кроме локальной сети"), routing::bypassLan},
                              {QStringLiteral("Все, кроме российских сайтов"), routing::bypassRu}},
                             card->parentWidget());
  m_routingCombo->setMinimumWidth(230);
  // Below its texts, as the TUN stack's: beside them, its width would squeeze
  // them into a narrow column at the window's default width.
  addStackedRow(card, QStringLiteral("Какие сайты через VPN"),
                QStringLiteral("«Все, кроме российских сайтов» — российские сайты открываются напрямую"),
                m_routingCombo);
  m_routingNote = noteLabel(QStringLiteral("routingNote"), theme::warn, card->parentWidget());
  m_routingNote->setText(
      QStringLiteral("У выбранного сервера маршруты и DNS задаёт подписка сервиса — на него эта настройка и "
                     "«Свои правила» не действуют."));
  card->addWidget(m_routingNote);
  auto* appsButton = new QPushButton(QStringLiteral("Настроить"), card->parentWidget());
  appsButton->setCursor(Qt::PointingHandCursor);
  connect(appsButton, &QPushButton::clicked, this, &SettingsPage::openApps);
  addRow(card, QStringLiteral("Приложения"), {}, appsButton);
  m_appsNote = noteLabel(QStringLiteral("appsNote"), theme::faint, card->parentWidget());
  card->addWidget(m_appsNote);
  card->addSpacing(8);
  m_intervalCombo = makeCombo({{QStringLiteral("Выключено"), 0},
                               {QStringLiteral("Каждый час"), 1},
                               {QStringLiteral("Каждые 6 ч"), 6},
                               {QStringLiteral("Каждые 12 ч"), 12},
                               {QStringLiteral("Раз в сутки"), 24}},
                              card->parentWidget());
  addRow(card, QStringLiteral("Обновлять подписку"), QStringLiteral("Если подписка не задаёт свой интервал"),
         m_intervalCombo);
}

void SettingsPage::buildCoreCard(QVBoxLayout* card) {
  m_coreCombo = makeCombo({{QStringLiteral("Авто"), QStringLiteral("auto")},
                           {QStringLiteral("sing-box"), QStringLiteral("sing-box")},
                           {QStringLiteral("Xray"), QStringLiteral("xray")}},
                          card->parentWidget());
  addRow(card, QStringLiteral("Ядро"),
         QStringLiteral("Если сервер не поддерживается выбранным ядром, подберётся подходящее"), m_coreCombo);
  m_tunStackCombo = makeCombo({{QStringLiteral("Смешанный (mixed)"), QStringLiteral("mixed")},
                               {QStringLiteral("Совместимый (gvisor)"), QStringLiteral("gvisor")},
                               {QStringLiteral("Системный (system)"), QStringLiteral("system")}},
                              card->parentWidget());
  addStackedRow(card, QStringLiteral("Стек TUN"),
                QStringLiteral("Если «Весь трафик» подключается, но сайты не открываются — выберите "
                               "«Совместимый (gvisor)»"),
                m_tunStackCombo);
  m_mtuSpin = makeSpin(1280, 9000, 100, card->parentWidget());
  addRow(card, QStringLiteral("MTU туннеля"),
         QStringLiteral("При проблемах с Wi-Fi, антивирусом или старыми драйверами снизьте до 1500"),
         m_mtuSpin);
  m_portSpin = makeSpin(1024, 65535, 1, card->parentWidget());
  addRow(card, QStringLiteral("Локальный порт"), QStringLiteral("SOCKS5 и HTTP на 127.0.0.1"), m_portSpin);
  addStackedRow(
      card, QStringLiteral("Пароль локального порта"),
      QStringLiteral("Локальный порт (SOCKS5 и HTTP) пускает только с этим логином и паролем — так им не "
                     "воспользуются посторонние программы. По умолчанию пароль создаёт приложение; можно "
                     "задать свой или стереть оба поля."),
      buildCredentials(card->parentWidget()));
  m_authNote = noteLabel(QStringLiteral("authNote"), theme::faint, card->parentWidget());
  card->addWidget(m_authNote);
  m_lanSwitch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("Доступ из локальной сети"),
         QStringLiteral("Другие устройства смогут использовать этот прокси"), m_lanSwitch);
  m_ipv6Switch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("IPv6"), {}, m_ipv6Switch);
}

void SettingsPage::buildSubscriptionsCard(QVBoxLayout* card) {
  const DeviceInfo& device = m_controller->deviceInfo();
  m_hwidSwitch = new Switch(card->parentWidget());
  addRow(card, QStringLiteral("Отправлять идентификатор устройства"),
         QStringLiteral("HWID нужен сервису для учёта числа устройств. ID: %1").arg(device.hwid),
         m_hwidSwitch);
  m_userAgentEdit = makeEdit(m_controller->ownUserAgent(), card->parentWidget());
  addStackedRow(card, QStringLiteral("User-Agent"),
                QStringLiteral("Оставьте пустым, если не знаете, зачем это менять"), m_userAgentEdit);
}

void SettingsPage::buildRulesCard(QVBoxLayout* card) {
  m_rulesDirectEdit = makeRuleEdit(card->parentWidget());
  addStackedRow(card, QStringLiteral("Напрямую, мимо VPN"),
                QStringLiteral("Домены и IP-адреса, по одному в строке"), m_rulesDirectEdit);
  m_rulesProxyEdit = makeRuleEdit(card->parentWidget());
  addStackedRow(card, QStringLiteral("Всегда через VPN"), {}, m_rulesProxyEdit);
  m_rulesBlockEdit = makeRuleEdit(card->parentWidget());
  addStackedRow(card, QStringLiteral("Блокировать"), {}, m_rulesBlockEdit);
}

void SettingsPage::buildDnsCard(QVBoxLayout* card) {
  m_dnsRemoteEdit = makeEdit(QStringLiteral("Например https://1.1.1.1/dns-query или tls://dns.google"),
                             card->parentWidget());
  addStackedRow(card, QStringLiteral("Через VPN"), {}, m_dnsRemoteEdit);
  m_dnsDirectEdit = makeEdit(QStringLiteral("local — DNS вашей системы"), card->parentWidget());
  addStackedRow(card, QStringLiteral("Напрямую"), {}, m_dnsDirectEdit);
}

void SettingsPage::buildDiagnosticsCard(QVBoxLayout* card) {
  m_logLevelCombo = makeCombo({{QStringLiteral("Только ошибки"), QStringLiteral("error")},
                               {QStringLiteral("Предупреждения"), QStringLiteral("warn")},
                               {QStringLiteral("Подробный"), QStringLiteral("info")},
                               {QStringLiteral("Отладка"), QStringLiteral("debug")}},
                              card->parentWidget());
  addRow(card, QStringLiteral("Журнал"), {}, m_logLevelCombo);
}

void SettingsPage::bindControls() {
  bindSwitch(m_autoStartSwitch, QStringLiteral("autoStart"));
  bindSwitch(m_minimizedSwitch, QStringLiteral("startMinimized"));
  bindSwitch(m_autoConnectSwitch, QStringLiteral("autoConnect"));
  bindSwitch(m_lanSwitch, QStringLiteral("allowLan"));
  bindSwitch(m_ipv6Switch, QStringLiteral("ipv6"));
  bindSwitch(m_hwidSwitch, QStringLiteral("hwidEnabled"));
  bindCombo(m_routingCombo, QStringLiteral("routing"));
  bindCombo(m_intervalCombo, QStringLiteral("subUpdateHours"));
  bindCombo(m_coreCombo, QStringLiteral("preferredCore"));
  bindCombo(m_tunStackCombo, QStringLiteral("tunStack"));
  bindCombo(m_logLevelCombo, QStringLiteral("logLevel"));
  bindSpin(m_mtuSpin, QStringLiteral("tunMtu"));
  bindSpin(m_portSpin, QStringLiteral("mixedPort"));
  bindEdit(m_userEdit, QStringLiteral("proxyUser"));
  bindEdit(m_passEdit, QStringLiteral("proxyPass"));
  bindEdit(m_userAgentEdit, QStringLiteral("subUserAgent"));
  bindEdit(m_dnsRemoteEdit, QStringLiteral("dnsRemote"));
  bindEdit(m_dnsDirectEdit, QStringLiteral("dnsDirect"));
  bindRules(m_rulesDirectEdit, QStringLiteral("rulesDirect"));
  bindRules(m_rulesProxyEdit, QStringLiteral("rulesProxy"));
  bindRules(m_rulesBlockEdit, QStringLiteral("rulesBlock"));
}

SettingsPage::~SettingsPage() {
  // A field that holds the focus reports the end of its editing while the
  // base class destroys it, when this page is gone already.
  for (QObject* child : findChildren<QObject*>())
    child->disconnect(this);
  for (CommitEdit* edit : {m_rulesDirectEdit, m_rulesProxyEdit, m_rulesBlockEdit})
    edit->commit = nullptr;
}

QWidget* SettingsPage::buildCredentials(QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* rows = new QVBoxLayout(block);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);

  // Each field and the buttons have rows of their own, so that the application's
  // 24-character password shows whole at the window's default width.
  m_userEdit = makeEdit(QStringLiteral("логин"), block);
  m_userEdit->setMaxLength(64);
  m_passEdit = makeEdit(QStringLiteral("пароль"), block);
  m_passEdit->setMaxLength(64);
  m_passEdit->setEchoMode(QLineEdit::Password);
  rows->addWidget(m_userEdit);
  rows->addWidget(m_passEdit);

  auto* tools = new QHBoxLayout;
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(8);
  auto* show = new QToolButton(block);
  show->setText(QStringLiteral("показать"));
  show->setCheckable(true);
  show->setCursor(Qt::PointingHandCursor);
  connect(show, &QToolButton::toggled, this, [this, show](bool on) {
    m_passEdit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    show->setText(on ? QStringLiteral("скрыть") : QStringLiteral("показать"));
  });
  auto* copy = new QToolButton(block);
  copy->setText(QStringLiteral("копировать"));
  copy->setToolTip(QStringLiteral("Скопировать «логин:пароль»"));
  copy->setCursor(Qt::PointingHandCursor);
  connect(copy, &QToolButton::clicked, this, &SettingsPage::copyCredentials);
  tools->addWidget(show);
  tools->addWidget(copy);
  tools->addStretch();
  rows->addLayout(tools);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(8);
  auto* renew = new QPushButton(QStringLiteral("Сменить логин и пароль"), block);
  renew->setToolTip(QStringLiteral("Сгенерировать новые случайные логин и пароль для SOCKS5 и HTTP"));
  renew->setCursor(Qt::PointingHandCursor);
  connect(renew, &QPushButton::clicked, this, &SettingsPage::newCredentials);
  second->addWidget(renew);
  second->addStretch();
  rows->addLayout(second);
  return block;
}

void SettingsPage::buildAdvancedHeader(QVBoxLayout* content) {
  auto* header = new Card(content->parentWidget(), true);
  header->setAccessibleName(QStringLiteral("Расширенные настройки"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(14, 11, 10, 11);
  row->setSpacing(12);
  row->addWidget(new IconLabel(QStringLiteral("settings"), 20, theme::green, header));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(makeLabel(QStringLiteral("Расширенные настройки"), 13, 600, theme::text, header));
  m_advancedSummary = makeLabel(QString(), 12, 400, theme::muted, header);
  m_advancedSummary->setObjectName(QStringLiteral("advancedSummary"));
  m_advancedSummary->setWordWrap(true);
  texts->addWidget(m_advancedSummary);
  row->addLayout(texts, 1);
  row->addWidget(new IconLabel(QStringLiteral("chevron"), 18, theme::muted, header));
  connect(header, &Card::clicked, this, &SettingsPage::toggleAdvanced);
  content->addWidget(header);
}

void SettingsPage::toggleAdvanced() {
  const bool open = m_advancedBox->isHidden();
  uiState()->setValue(uikey::settingsAdvanced, open);
  showAdvanced(open);
}

void SettingsPage::showAdvanced(bool open) {
  m_advancedBox->setVisible(open);
  m_advancedSummary->setText(
      open ? QStringLiteral("Нажмите, чтобы скрыть")
           : QStringLiteral("Ядро, локальный порт и пароль, DNS, свои правила, журнал"));
}

void SettingsPage::bindSwitch(Switch* control, const QString& key) {
  connect(control, &Switch::toggled, this, [this, key](bool on) {
    if (!m_refreshing)
      send({{key, on}});
  });
}

void SettingsPage::bindCombo(QComboBox* control, const QString& key) {
  connect(control, &QComboBox::activated, this, [this, control, key] {
    if (!m_refreshing)
      send({{key, QJsonValue::fromVariant(control->currentData())}});
  });
}

void SettingsPage::bindEdit(QLineEdit* control, const QString& key) {
  connect(control, &QLineEdit::editingFinished, this, [this, control, key] {
    if (!m_refreshing)
      send({{key, control->text().trimmed()}});
  });
}

void SettingsPage::bindSpin(QSpinBox* control, const QString& key) {
  connect(control, &QSpinBox::editingFinished, this, [this, control, key] {
    if (!m_refreshing)
      send({{key, control->value()}});
  });
}

void SettingsPage::bindRules(CommitEdit* control, const QString& key) {
  control->commit = [this, control, key] {
    if (!m_refreshing)
      send({{key, QJsonArray::fromStringList(ruleLines(control->toPlainText()))}});
  };
}

void SettingsPage::send(const QJsonObject& patch) {
  testhooks::notePatch(patch);
  m_controller->updateSettings(patch);
}

}  // namespace davad::ui
