#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QAction;
class QMenu;
class QTimer;

namespace davad {
class AppController;
}

namespace davad::ui {

// The application's tray icon: grey while not connected, a tooltip with the
// state, traffic and uptime, the context menu (open, connect or disconnect,
// the fastest servers, quit) and the balloon notifications. Without a system
// tray at construction it stays inert for the whole run.
class TrayHost : public QObject {
  Q_OBJECT

 public:
  explicit TrayHost(AppController* controller, QObject* parent = nullptr);
  ~TrayHost() override;

  // Tells whether the main window exists, is visible and is not minimized.
  void setWindowShown(std::function<bool()> windowShown);

  void refresh();
  void fillServers();

  bool notificationsEnabled() const;
  // A 5 s balloon, when balloons are on.
  void notify(const QString& title, const QString& text);
  void showError(const QString& text);
  // Once per run, the first time the window goes to the tray; balloons off or not.
  void showTrayHint();
  void notifyConnection();
  void notifyUpdate();
  void notifyExpiry();

 Q_SIGNALS:
  void showRequested();
  void hideRequested();
  void quitRequested();
  void updateRequested();

 private:
  void onActivated(QSystemTrayIcon::ActivationReason reason);
  void onServerChosen(const QString& id);
  void showBalloon(const QString& title, const QString& text, int msecs, bool isUpdate = false);
  void showDisconnectedLater();

  AppController* m_controller;
  QSystemTrayIcon* m_tray = nullptr;
  QMenu* m_menu = nullptr;
  QAction* m_toggleAction = nullptr;
  QMenu* m_serverMenu = nullptr;
  QIcon m_connectedIcon;
  QIcon m_idleIcon;
  int m_iconState = -1;
  std::function<bool()> m_windowShown;
  bool m_hintShown = false;
  bool m_lastWasUpdate = false;
  bool m_lastReconnect = false;
  int m_lastStatus = 0;
  qint64 m_upRate = 0;
  qint64 m_downRate = 0;
  // Holds back "VPN отключён" until the status has stayed Disconnected for a moment.
  QTimer* m_disconnectedTimer = nullptr;
};

}  // namespace davad::ui
