#include "ui/shell/shell.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QPixmapCache>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/appcontroller.h"
#include "platform/shellsupport.h"
#include "ui/shell/appearance.h"
#include "ui/shell/focusplace.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/trayhost.h"
#include "ui/theme/rendercache.h"
#include "ui/theme/uistate.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad::ui {

void quitApplication() {
  QCoreApplication::exit(0);
}

namespace {

constexpr int kIdleMs = 60000;

// The host keeps its icon as a child, and has none when the system had no tray.
bool hasTrayIcon(const TrayHost& tray) {
  return tray.findChild<QSystemTrayIcon*>() != nullptr;
}

}  // namespace

Shell::Shell(QObject* parent)
    : QObject(parent),
      m_controller(std::make_unique<AppController>()),
      m_tray(std::make_unique<TrayHost>(m_controller.get())),
      m_idleTimer(new QTimer(this)) {
  m_idleTimer->setObjectName(QStringLiteral("idleCleanUp"));
  m_idleTimer->setSingleShot(true);
  m_idleTimer->setInterval(kIdleMs);
  connect(m_idleTimer, &QTimer::timeout, this, &Shell::cleanUpWhenIdle);
  m_tray->setWindowShown([this] { return m_window && m_window->isVisible() && !m_window->isMinimized(); });
  wireTray();
  wireUpdates();
  connect(m_controller.get(), &AppController::serviceRequired, this, [this] {
    m_idleTimer->stop();
    ensureWindow()->askAboutService(true);
  });
  // The window shows its own notices; errors reach the user in the tray when it is away.
  connect(m_controller.get(), &AppController::notice, this, [this](const QString& text, bool isError) {
    if (isError && (!m_window || !m_window->isVisible()))
      m_tray->showError(text);
  });
  connect(qApp, &QCoreApplication::aboutToQuit, m_controller.get(), &AppController::shutdown);
  // A quit from the tray or a second start leaves the window where it was for the next run.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!m_window)
      return;
    m_window->saveGeometryState();
  });
}

Shell::~Shell() {
  // The window and the tray read the controller: they go first.
  delete m_window;
  delete m_idleTimer;
  m_tray.reset();
  m_controller.reset();
}

void Shell::wireTray() {
  connect(m_tray.get(), &TrayHost::showRequested, this, [this] {
    m_idleTimer->stop();
    ensureWindow()->showAndRaise();
  });
  connect(m_tray.get(), &TrayHost::hideRequested, this, [this] {
    if (m_window)
      m_window->hideToTray();
  });
  connect(m_tray.get(), &TrayHost::quitRequested, qApp, &quitApplication);
  connect(m_tray.get(), &TrayHost::updateRequested, this, [this] {
    m_idleTimer->stop();
    MainWindow* window = ensureWindow();
    window->showAndRaise();
    window->setCurrentPage(0);
  });
}

void Shell::wireUpdates() {
  // The controller, connected first, has written its resume marker by now.
  connect(m_controller->installer(), &UpdateInstaller::quitRequested, qApp,
          [] { QTimer::singleShot(0, qApp, &quitApplication); });
  Updater* updater = m_controller->updater();
  updater->restoreLastCheck(
      QDateTime::fromString(uiState()->value(uikey::updateLastCheck).toString(), Qt::ISODate),
      uiState()->value(uikey::updateLastStatus).toString());
  connect(updater, &Updater::finished, this, [updater] {
    uiState()->setValue(uikey::updateLastCheck, updater->lastCheck().toString(Qt::ISODate));
    uiState()->setValue(uikey::updateLastStatus, updater->lastCheckText());
  });
  updater->startSchedule();
}

MainWindow* Shell::createWindow() {
  auto* window = new MainWindow(m_controller.get(), hasTrayIcon(*m_tray), nullptr);
  wireWindow(window);
  return window;
}

MainWindow* Shell::ensureWindow() {
  if (!m_window) {
    m_window = createWindow();
    m_window->setCurrentPage(m_savedPage);
  }
  return m_window;
}

void Shell::wireWindow(MainWindow* window) {
  connect(window, &MainWindow::closedToTray, m_tray.get(), &TrayHost::showTrayHint);
  connect(window, &MainWindow::hiddenToTray, m_idleTimer, qOverload<>(&QTimer::start));
  connect(window, &MainWindow::appearanceChanged, this, &Shell::rebuildWindow);
}

void Shell::rebuildWindow() {
  if (!m_window)
    return;
  MainWindow* old = m_window;
  const QByteArray geometry = old->saveGeometry();
  const bool visible = old->isVisible();
  const bool active = old->isActiveWindow();
  const int page = old->currentPage();
  // The control the user was on, found again in the new window by where it sits.
  const WidgetPath focused = widgetPath(old, old->focusWidget());
  applyAppearance(*qApp);
  QPixmapCache::clear();
  theme::releaseCaches();
  m_window = createWindow();
  m_window->restoreGeometry(geometry);
  m_window->setCurrentPage(page);
  if (visible) {
    m_window->show();
    if (active)
      m_window->activateWindow();
    if (QWidget* control = widgetAt(m_window, focused))
      focusWhenActive(control);
  }
  // The old window may still be in the handler that asked for this.
  old->hide();
  old->deleteLater();
}

void Shell::cleanUpWhenIdle() {
  if (!m_window || m_window->isVisible())
    return;
  if (m_window->busy() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    m_idleTimer->start();
    return;
  }
  m_savedPage = m_window->currentPage();
  // Trimmed once the window is really gone, so that its memory goes too.
  connect(m_window, &QObject::destroyed, this, [this] {
    QTimer::singleShot(0, this, [] {
      QFont::cleanup();
      platform::trimWorkingSet();
    });
  });
  m_window->deleteLater();
  m_window = nullptr;
  QPixmapCache::clear();
  theme::releaseCaches();
}

void Shell::start(const QStringList& options, const QString& startLink) {
  const bool minimized =
      options.contains(QLatin1String("--minimized")) ||
      (options.contains(QLatin1String("--autostart")) && m_controller->settings().startMinimized);
  if (minimized && startLink.isEmpty() && hasTrayIcon(*m_tray))
    return;
  MainWindow* window = ensureWindow();
  window->show();
  // Inside the main loop: a dialog the link opens must not run before it, or
  // a quit asked for meanwhile would be lost when the main loop starts.
  if (!startLink.isEmpty())
    QTimer::singleShot(0, this, [this, startLink] { showWindow(startLink); });
}

void Shell::showWindow(const QString& link) {
  m_idleTimer->stop();
  MainWindow* window = ensureWindow();
  if (link.isEmpty())
    window->showAndRaise();
  else
    window->handleExternalLink(link);
}

}  // namespace davad::ui
