#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <utility>

#include "app/appcontroller.h"
#include "model/models.h"
#include "model/util_ids.h"
#include "ui/pages/appslist.h"
#include "ui/pages/settingsbuilders_p.h"
#include "ui/pages/settingspage.h"
#include "ui/widgets/switch.h"

namespace davad::ui {

namespace {

// Leaves the combo box as it is when no item holds the value.
void selectData(QComboBox* combo, const QVariant& value) {
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

void setRules(CommitEdit* edit, const QStringList& rules) {
  if (!edit->hasFocus())
    edit->setPlainText(rules.join(u'\n'));
}

}  // namespace

void SettingsPage::refresh() {
  m_refreshing = true;
  const AppSettings s = m_controller->settings();
  selectData(m_coreCombo, s.preferredCore);
  selectData(m_tunStackCombo, s.tunStack);
  selectData(m_routingCombo, s.routing);
  m_mtuSpin->setValue(s.tunMtu);
  refreshRoutingNote();
  m_portSpin->setValue(s.mixedPort);
  // A login being typed is kept; the User-Agent and DNS fields below are not.
  for (auto [edit, text] : {std::pair{m_userEdit, s.proxyUser}, std::pair{m_passEdit, s.proxyPass}}) {
    if (edit->hasFocus())
      continue;
    edit->setText(text);
    // A value wider than its field shows its beginning, not its end.
    edit->setCursorPosition(0);
  }
  refreshAuthNote();
  m_lanSwitch->setChecked(s.allowLan);
  m_ipv6Switch->setChecked(s.ipv6);
  m_appsNote->setText(appsSummary(s.appMode, static_cast<int>(s.apps.size())));
  m_hwidSwitch->setChecked(s.hwidEnabled);
  if (m_intervalCombo->findData(s.subUpdateHours) < 0)
    m_intervalCombo->addItem(QIcon(), QStringLiteral("Каждые %1 ч").arg(s.subUpdateHours), s.subUpdateHours);
  selectData(m_intervalCombo, s.subUpdateHours);
  m_userAgentEdit->setText(s.subUserAgent);
  setRules(m_rulesDirectEdit, s.rulesDirect);
  setRules(m_rulesProxyEdit, s.rulesProxy);
  setRules(m_rulesBlockEdit, s.rulesBlock);
  m_dnsRemoteEdit->setText(s.dnsRemote);
  m_dnsDirectEdit->setText(s.dnsDirect);
  m_autoStartSwitch->setChecked(s.autoStart);
  m_minimizedSwitch->setChecked(s.startMinimized);
  m_autoConnectSwitch->setChecked(s.autoConnect);
  selectData(m_logLevelCombo, s.logLevel);
  m_refreshing = false;
}

void SettingsPage::refreshRoutingNote() {
  // A whole foreign configuration brings its own routes and DNS.
  const Profile* profile = m_controller->profileById(m_controller->selectedId());
  m_routingNote->setVisible(profile && profile->custom && profile->custom->kind == QLatin1String("config"));
}

void SettingsPage::refreshAuthNote() {
  const AppSettings& s = m_controller->settings();
  if (s.proxyUser.isEmpty() || s.proxyPass.isEmpty()) {
    m_authNote->setText(QStringLiteral("Сейчас локальный порт открыт без пароля."));
    return;
  }
  const AppSettings effective = m_controller->connectionSettings();
  if (!effective.proxyUser.isEmpty() && !effective.proxyPass.isEmpty()) {
    m_authNote->setText(
        m_controller->localAuthAuto()
            ? QStringLiteral("Пароль создан приложением и действует.")
            : QStringLiteral("Действует ваш пароль. В режиме «Только браузер» программы спросят "
                             "его при первом обращении."));
    return;
  }
  QString text = QStringLiteral(
      "В режиме «Только браузер» созданный приложением пароль не требуется: системный прокси не умеет его "
      "передавать. Задайте свой — тогда программы будут его спрашивать.");
  if (s.allowLan)
    text += QStringLiteral(
        " Доступ из локальной сети в этом режиме включится только со своим паролем: без пароля порт в сеть "
        "не "
        "открывается.");
  m_authNote->setText(text);
}

void SettingsPage::copyCredentials() {
  const AppSettings& s = m_controller->settings();
  if (s.proxyUser.isEmpty() || s.proxyPass.isEmpty())
    return;
  QGuiApplication::clipboard()->setText(s.proxyUser + u':' + s.proxyPass);
  Q_EMIT m_controller->notice(QStringLiteral("Логин и пароль локального порта скопированы"), false);
}

void SettingsPage::newCredentials() {
  // A focused field would keep its old text through the refresh that follows.
  m_userEdit->clearFocus();
  m_passEdit->clearFocus();
  send({{QStringLiteral("proxyUser"), randomId(6)}, {QStringLiteral("proxyPass"), randomId(12)}});
  Q_EMIT m_controller->notice(QStringLiteral("Созданы новые случайные логин и пароль"), false);
}

}  // namespace davad::ui
