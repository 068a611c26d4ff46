#pragma once

#include <QWidget>
#include <array>

class QStackedWidget;

namespace davad {
class AppController;
}

namespace davad::ui {

class NavBar;
class ServersPage;
class Toast;

// The application's window: the header with the logo, the five pages with the
// navigation bar below them, and the toast for the controller's notices. The
// home page is made with the window, the others on their first visit. It
// hides to the tray instead of closing when a tray icon exists, keeps its
// placement in "ui.ini" and takes links, drops and the service question from
// outside (externallinks, serviceoffer).
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  enum Page { Home = 0, Servers = 1, Settings = 2, Logs = 3, Apps = 4, PageCount = 5 };

  MainWindow(AppController* controller, bool trayAvailable, QWidget* parent = nullptr);

  // Switches with a short fade; nothing when the page is already shown.
  void setPage(int index);
  // Switches at once; an index out of range is ignored.
  void setCurrentPage(int index);
  int currentPage() const;
  // A dialog of the window is open: the idle clean-up must not destroy it.
  bool busy() const;

  void showAndRaise();
  void hideToTray();
  void saveGeometryState();
  void fitToScreen();

  // A link from the command line, a second start or the system's URL handler.
  void handleExternalLink(const QString& text);
  // The question to install the service; `connectAfter` when a connection waits for it.
  void askAboutService(bool connectAfter);
  // The one unasked offer to a "tun" user without the service.
  void offerServiceOnce();

 Q_SIGNALS:
  void appearanceChanged();
  void closedToTray();
  void hiddenToTray();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildHeader();
  void buildPages();
  void ensurePage(int index);
  ServersPage* serversPage();
  void openApps();
  void wire();
  void fadeIn(QWidget* page);
  void scheduleServiceOffer(int delayMs);
  // The modal dialog open over this window, if any.
  QWidget* ownModalDialog() const;

  AppController* m_controller;
  QStackedWidget* m_stack = nullptr;
  NavBar* m_nav = nullptr;
  std::array<QWidget*, PageCount> m_pages{};
  Toast* m_toast = nullptr;
  bool m_trayAvailable;
  int m_returnPage = Home;
  bool m_serviceDialogOpen = false;
  bool m_shownOnce = false;
};

}  // namespace davad::ui
