#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QTimer;

namespace davad {
class AppController;
}

namespace davad::ui {

class MainWindow;
class TrayHost;

// The running instance's long-lived objects: the controller and the tray
// host for the whole run, and the main window, made on demand and destroyed
// again after a minute hidden in the tray (the timer "idleCleanUp").
// Ends the run even while a window would rather hide to the tray or a modal
// dialog is open: QCoreApplication::quit asks the windows first and a window
// that hides instead of closing would cancel it.
void quitApplication();

class Shell : public QObject {
  Q_OBJECT

 public:
  explicit Shell(QObject* parent = nullptr);
  ~Shell() override;

  AppController& controller() { return *m_controller; }
  TrayHost& tray() { return *m_tray; }
  // The window, or null while none exists.
  MainWindow* window() const { return m_window; }
  MainWindow* ensureWindow();

  // The first window, unless the start is hidden in the tray; then the link.
  void start(const QStringList& options, const QString& startLink);
  // A second start asked to show the window, with a link to open or none.
  void showWindow(const QString& link);

 private:
  void wireTray();
  void wireUpdates();
  void wireWindow(MainWindow* window);
  MainWindow* createWindow();
  // A new look: the window is made anew in the same place, on the same page.
  void rebuildWindow();
  void cleanUpWhenIdle();

  std::unique_ptr<AppController> m_controller;
  std::unique_ptr<TrayHost> m_tray;
  QTimer* m_idleTimer;
  QPointer<MainWindow> m_window;
  int m_savedPage = 0;
};

}  // namespace davad::ui
