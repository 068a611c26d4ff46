#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace davad {
class AppController;
}

namespace davad::ui {

class AnnounceBanner;
class Card;
class FitLabel;
class ConnectButton;
class PingGraph;
class Segmented;
class SpeedGraph;
class SubscriptionCard;
class UpdateBanner;

// The dashboard: the connect button with its status, the selected server, the
// connection mode, the service offer, live traffic and latency, the way to
// per-application routing and the subscription with its announcement. Reads
// the controller and redraws on its signals; every change is a controller
// operation or one of the page's own signals.
class HomePage : public QWidget {
  Q_OBJECT

 public:
  explicit HomePage(AppController* controller, QWidget* parent = nullptr);

  void refresh();
  // The detail line's once-a-second part: connection age or pending text.
  void refreshTimer();
  void refreshSubscription();
  void applyLayout();

  // The arrangement last applied (HomeLayout), -1 before the first.
  int layoutMode() const { return m_layoutMode; }
  bool isTwoColumn() const { return m_twoColumn; }
  // The id of the announcement currently known, or empty.
  QString announceId() const { return m_announceId; }

 Q_SIGNALS:
  void openServers();
  void openApps();
  void addRequested();
  void manualAddRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildLeftColumn(QWidget* column);
  void buildRightColumn(QWidget* column);
  Card* buildServerCard();
  Card* buildEmptyCard();
  Card* buildSpeedCard();
  Card* buildAppsCard();
  void refreshStatus();
  void refreshServer();
  void refreshService();
  void resetLiveStats();
  void onActiveLatency(int ms);
  void onTraffic(qint64 up, qint64 down, qint64 totalUp, qint64 totalDown);
  void dismissAnnouncement();
  void placeAppsCard(bool inLeftColumn);
  QString modeWord() const;

  AppController* m_controller;
  QString m_announceId;
  qint64 m_peakDown = 0;
  int m_layoutMode = -1;
  bool m_twoColumn = false;
  QTimer* m_tickTimer;

  QVBoxLayout* m_contentLayout = nullptr;
  QBoxLayout* m_bodyLayout = nullptr;
  QBoxLayout* m_lowerRow = nullptr;
  QWidget* m_leftColumn = nullptr;
  QWidget* m_rightColumn = nullptr;
  QVBoxLayout* m_leftLayout = nullptr;
  UpdateBanner* m_updateBanner = nullptr;
  AnnounceBanner* m_announceBanner = nullptr;
  ConnectButton* m_connectButton = nullptr;
  QLabel* m_statusTitle = nullptr;
  FitLabel* m_statusDetail = nullptr;
  Card* m_serverCard = nullptr;
  QLabel* m_flag = nullptr;
  FitLabel* m_serverName = nullptr;
  FitLabel* m_serverSubtitle = nullptr;
  QLabel* m_serverLatency = nullptr;
  Card* m_emptyCard = nullptr;
  Segmented* m_mode = nullptr;
  QPushButton* m_serviceButton = nullptr;
  QLabel* m_downRate = nullptr;
  QLabel* m_upRate = nullptr;
  QLabel* m_sessionTotal = nullptr;
  SpeedGraph* m_speedGraph = nullptr;
  QLabel* m_downloaded = nullptr;
  QLabel* m_uploaded = nullptr;
  QLabel* m_peak = nullptr;
  QLabel* m_ping = nullptr;
  QWidget* m_latencyPanel = nullptr;
  PingGraph* m_pingGraph = nullptr;
  Card* m_appsCard = nullptr;
  QLabel* m_appsSummary = nullptr;
  SubscriptionCard* m_subscriptionCard = nullptr;
};

}  // namespace davad::ui
