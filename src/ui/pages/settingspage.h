#pragma once

#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QVBoxLayout;

namespace davad {
class AppController;
}

namespace davad::ui {

class CommitEdit;
class Switch;

// The settings page: a scrolling column of cards with one control per
// setting. Each control sends its one key to the controller when the user
// finishes with it; refresh() copies the controller's settings back under a
// guard, so that showing a value never writes it. View-state choices (tray
// notifications, colour style, glass look, the open advanced part) go to
// "ui.ini" directly.
class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  SettingsPage(AppController* controller, QWidget* parent = nullptr);
  ~SettingsPage() override;

  void refresh();
  void refreshRoutingNote();
  void refreshService();
  void refreshUpdate();

 Q_SIGNALS:
  void openApps();
  void appearanceChanged();

 private:
  // The scrolling frame with the title; returns the layout the cards go into.
  QVBoxLayout* buildFrame();
  void keepScrollPosition(QScrollBar* bar);
  void buildAppCard(QVBoxLayout* card);
  void buildLookCard(QVBoxLayout* card);
  void buildServiceCard(QVBoxLayout* card);
  void buildConnectionCard(QVBoxLayout* card);
  void buildAdvancedHeader(QVBoxLayout* content);
  void buildCoreCard(QVBoxLayout* card);
  QWidget* buildCredentials(QWidget* parent);
  void buildSubscriptionsCard(QVBoxLayout* card);
  void buildRulesCard(QVBoxLayout* card);
  void buildDnsCard(QVBoxLayout* card);
  void buildDiagnosticsCard(QVBoxLayout* card);
  void buildAboutCard(QVBoxLayout* card);

  void bindSwitch(Switch* control, const QString& key);
  void bindCombo(QComboBox* control, const QString& key);
  void bindEdit(QLineEdit* control, const QString& key);
  void bindSpin(QSpinBox* control, const QString& key);
  void bindRules(CommitEdit* control, const QString& key);
  void send(const QJsonObject& patch);

  void bindControls();
  void toggleAdvanced();
  void showAdvanced(bool open);
  void copyCredentials();
  void newCredentials();
  void refreshAuthNote();
  void onServiceButton();

  AppController* m_controller;
  bool m_refreshing = false;

  Switch* m_autoStartSwitch = nullptr;
  Switch* m_minimizedSwitch = nullptr;
  Switch* m_autoConnectSwitch = nullptr;
  Switch* m_lanSwitch = nullptr;
  Switch* m_ipv6Switch = nullptr;
  Switch* m_hwidSwitch = nullptr;
  QComboBox* m_routingCombo = nullptr;
  QComboBox* m_intervalCombo = nullptr;
  QComboBox* m_coreCombo = nullptr;
  QComboBox* m_tunStackCombo = nullptr;
  QComboBox* m_logLevelCombo = nullptr;
  QSpinBox* m_mtuSpin = nullptr;
  QSpinBox* m_portSpin = nullptr;
  QLineEdit* m_userEdit = nullptr;
  QLineEdit* m_passEdit = nullptr;
  QLineEdit* m_userAgentEdit = nullptr;
  QLineEdit* m_dnsRemoteEdit = nullptr;
  QLineEdit* m_dnsDirectEdit = nullptr;
  CommitEdit* m_rulesDirectEdit = nullptr;
  CommitEdit* m_rulesProxyEdit = nullptr;
  CommitEdit* m_rulesBlockEdit = nullptr;

  QLabel* m_routingNote = nullptr;
  QLabel* m_appsNote = nullptr;
  QLabel* m_authNote = nullptr;
  QLabel* m_advancedSummary = nullptr;
  QWidget* m_advancedBox = nullptr;

  QLabel* m_serviceText = nullptr;
  QPushButton* m_serviceButton = nullptr;
  QLabel* m_coresText = nullptr;
  QLabel* m_updateStatus = nullptr;
  QLabel* m_updateDetail = nullptr;
  QPushButton* m_checkButton = nullptr;
  QPushButton* m_updateButton = nullptr;
  QPushButton* m_notesButton = nullptr;
};

}  // namespace davad::ui
