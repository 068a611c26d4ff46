#include "trayhost.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QTimer>

#include "app/appcontroller.h"
#include "traytexts_p.h"
#include "ui/theme/logo.h"
#include "update/updater.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {
constexpr int kDisconnectedDelayMs = 900;
}

TrayHost::TrayHost(AppController* controller, QObject* parent)
    : QObject(parent), m_controller(controller), m_lastStatus(static_cast<int>(controller->status())) {
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    return;
  m_connectedIcon = theme::trayIcon(false);
  m_idleIcon = theme::trayIcon(true);
  m_tray = new QSystemTrayIcon(this);
  m_menu = new QMenu();

  connect(m_menu->addAction(u"Открыть Davad VPN"_s), &QAction::triggered, this, &TrayHost::showRequested);
  m_toggleAction = m_menu->addAction(u"Подключить"_s);
  connect(m_toggleAction, &QAction::triggered, m_controller, &AppController::toggleConnection);
  m_serverMenu = m_menu->addMenu(u"Сервер"_s);
  connect(m_serverMenu, &QMenu::aboutToShow, this, &TrayHost::fillServers);
  m_menu->addSeparator();
  connect(m_menu->addAction(u"Выход"_s), &QAction::triggered, this, &TrayHost::quitRequested);
  m_tray->setContextMenu(m_menu);

  m_disconnectedTimer = new QTimer(this);
  m_disconnectedTimer->setObjectName(u"disconnectedBalloonTimer"_s);
  m_disconnectedTimer->setSingleShot(true);
  m_disconnectedTimer->setInterval(kDisconnectedDelayMs);
  connect(m_disconnectedTimer, &QTimer::timeout, this, &TrayHost::showDisconnectedLater);

  connect(m_tray, &QSystemTrayIcon::activated, this, &TrayHost::onActivated);
  connect(m_controller, &AppController::connectionChanged, this, &TrayHost::refresh);
  connect(m_controller, &AppController::connectionChanged, this, &TrayHost::notifyConnection);
  connect(m_controller, &AppController::subscriptionsChanged, this, &TrayHost::notifyExpiry);
  connect(m_controller->updater(), &Updater::releaseChanged, this, &TrayHost::notifyUpdate);
  connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
    if (m_lastWasUpdate)
      Q_EMIT updateRequested();
  });
  connect(m_controller, &AppController::traffic, this, [this](qint64 up, qint64 down, qint64, qint64) {
    m_upRate = up;
    m_downRate = down;
    if (m_controller->status() == ConnStatus::Connected)
      refresh();
  });

  refresh();
  m_tray->setVisible(true);
}

TrayHost::~TrayHost() {
  delete m_menu;
  m_windowShown = nullptr;
}

void TrayHost::setWindowShown(std::function<bool()> windowShown) {
  m_windowShown = std::move(windowShown);
}

void TrayHost::refresh() {
  if (!m_tray)
    return;
  const ConnStatus status = m_controller->status();
  const int connected = status == ConnStatus::Connected ? 1 : 0;
  if (m_iconState != connected) {
    m_iconState = connected;
    m_tray->setIcon(connected ? m_connectedIcon : m_idleIcon);
  }
  QString title;
  qint64 uptime = 0;
  if (status == ConnStatus::Connected) {
    title = trayServerTitle(m_controller->profileById(m_controller->activeProfileId()));
    uptime = m_controller->connectedSince().secsTo(QDateTime::currentDateTime());
  }
  m_tray->setToolTip(
      trayToolTip(status, m_controller->reconnectPending(), title, m_downRate, m_upRate, uptime));
  const bool active = status == ConnStatus::Connecting || status == ConnStatus::Connected;
  m_toggleAction->setText(active ? u"Отключить"_s : u"Подключить"_s);
  m_toggleAction->setEnabled(status != ConnStatus::Disconnecting);
}

void TrayHost::fillServers() {
  if (!m_serverMenu)
    return;
  m_serverMenu->clear();
  const QList<TrayServerEntry> entries =
      trayServerEntries(m_controller->profiles(), m_controller->selectedId(), m_controller->latency());
  if (entries.isEmpty()) {
    m_serverMenu->addAction(u"Серверов нет"_s)->setEnabled(false);
    return;
  }
  for (const TrayServerEntry& entry : entries) {
    QAction* action = m_serverMenu->addAction(entry.text);
    action->setCheckable(true);
    action->setChecked(entry.checked);
    const QString id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { onServerChosen(id); });
  }
}

void TrayHost::onServerChosen(const QString& id) {
  m_controller->chooseServer(id);
}

void TrayHost::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::DoubleClick) {
    Q_EMIT showRequested();
  } else if (reason == QSystemTrayIcon::Trigger) {
    if (m_windowShown && m_windowShown())
      Q_EMIT hideRequested();
    else
      Q_EMIT showRequested();
  }
}

}  // namespace davad::ui
