#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "ui/pages/pageparts_p.h"
#include "ui/pages/settingspage.h"
#include "ui/pages/settingsservice.h"
#include "ui/pages/settingsupdate.h"
#include "ui/theme/colors.h"
#include "ui/update/updateactions.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad::ui {

namespace {

QLabel* hintLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("hint"));
  label->setWordWrap(true);
  return label;
}

QPushButton* pushButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

void SettingsPage::buildServiceCard(QVBoxLayout* card) {
  QWidget* parent = card->parentWidget();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 10);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeLabel(QStringLiteral("Служба Davad VPN"), 13, 500, theme::text, parent));
  m_serviceText = hintLabel(parent);
  texts->addWidget(m_serviceText);
  row->addLayout(texts, 1);
  m_serviceButton = pushButton(QString(), parent);
  connect(m_serviceButton, &QPushButton::clicked, this, &SettingsPage::onServiceButton);
  row->addWidget(m_serviceButton, 0, Qt::AlignVCenter);
  card->addLayout(row);
}

void SettingsPage::buildAboutCard(QVBoxLayout* card) {
  QWidget* parent = card->parentWidget();
  auto* program = new QVBoxLayout;
  program->setContentsMargins(0, 10, 0, 10);
  program->setSpacing(2);
  program->addWidget(makeLabel(QStringLiteral("Davad VPN %1").arg(m_controller->deviceInfo().appVersion), 13,
                               500, theme::text, parent));
  m_coresText = hintLabel(parent);
  program->addWidget(m_coresText);
  card->addLayout(program);
  card->addWidget(divider(parent));

  auto* updates = new QVBoxLayout;
  updates->setContentsMargins(0, 10, 0, 12);
  updates->setSpacing(2);
  updates->addWidget(makeLabel(QStringLiteral("Обновления"), 13, 500, theme::text, parent));
  m_updateStatus = makeLabel(QString(), 12, 500, theme::muted, parent);
  m_updateStatus->setObjectName(QStringLiteral("updateStatus"));
  m_updateStatus->setWordWrap(true);
  updates->addWidget(m_updateStatus);
  m_updateDetail = hintLabel(parent);
  updates->addWidget(m_updateDetail);
  updates->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_checkButton = pushButton(QStringLiteral("Проверить обновления"), parent);
  connect(m_checkButton, &QPushButton::clicked, this, [this] { m_controller->updater()->check(true); });
  m_updateButton = pushButton(QStringLiteral("Обновить"), parent);
  m_updateButton->setObjectName(QStringLiteral("primary"));
  m_updateButton->setToolTip(QStringLiteral("Скачать новую версию, проверить и установить"));
  connect(m_updateButton, &QPushButton::clicked, this, [this] {
    if (const auto release = m_controller->updater()->release())
      startUpdate(m_controller->installer(), *release);
  });
  m_notesButton = pushButton(QStringLiteral("Что нового"), parent);
  connect(m_notesButton, &QPushButton::clicked, this,
          [this] { showReleaseDialog(m_controller->updater(), m_controller->installer(), window()); });
  buttons->addWidget(m_checkButton);
  buttons->addWidget(m_updateButton);
  buttons->addWidget(m_notesButton);
  buttons->addStretch();
  updates->addLayout(buttons);
  card->addLayout(updates);
}

void SettingsPage::refreshService() {
  const ServiceCardText shown = serviceCardText(serviceFacts(*m_controller));
  m_serviceText->setText(shown.text);
  m_serviceButton->setText(shown.button);
  m_serviceButton->setEnabled(!shown.busy);
  if (shown.busy)
    return;
  // The style sheet picks the button's look by object name.
  m_serviceButton->setObjectName(shown.role);
  m_serviceButton->style()->unpolish(m_serviceButton);
  m_serviceButton->style()->polish(m_serviceButton);
  m_coresText->setText(
      coresLine(m_controller->coreVersion(CoreKind::SingBox), m_controller->coreVersion(CoreKind::Xray)));
}

void SettingsPage::onServiceButton() {
  switch (serviceAction(serviceFacts(*m_controller))) {
    case ServiceAction::Install:
      m_controller->installService();
      break;
    case ServiceAction::Uninstall:
      m_controller->uninstallService();
      break;
    case ServiceAction::None:
      break;
  }
}

void SettingsPage::refreshUpdate() {
  const Updater* updater = m_controller->updater();
  const UpdateInstaller* installer = m_controller->installer();
  UpdateFacts facts;
  facts.checking = updater->checking();
  facts.release = updater->release();
  facts.outcome = updater->outcome();
  facts.lastCheckText = updater->lastCheckText();
  if (installer) {
    facts.hasInstaller = true;
    facts.installerState = installer->state();
    facts.installerVersion = installer->release().version;
    facts.installerText = installer->statusText();
  }
  const UpdateBlockView view = updateBlockView(facts);
  m_checkButton->setEnabled(view.checkEnabled);
  m_checkButton->setText(view.checkText);
  m_updateButton->setVisible(view.releaseShown);
  m_notesButton->setVisible(view.releaseShown);
  if (view.releaseShown) {
    m_updateButton->setEnabled(view.updateEnabled);
    m_updateButton->setText(view.updateText);
  }
  m_updateStatus->setText(view.status);
  m_updateStatus->setStyleSheet(QStringLiteral("color: %1;").arg(view.statusColour.name(QColor::HexRgb)));
  const QString detail = lastCheckLine(updater->lastCheck(), QDateTime::currentDateTime());
  m_updateDetail->setVisible(!detail.isEmpty());
  m_updateDetail->setText(detail);
}

}  // namespace davad::ui
