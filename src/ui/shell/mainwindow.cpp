#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "platform/shellsupport.h"
#include "ui/pages/appspage.h"
#include "ui/pages/homepage.h"
#include "ui/pages/logspage.h"
#include "ui/pages/serverspage.h"
#include "ui/pages/settingspage.h"
#include "ui/shell/screenfit.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/logo.h"
#include "ui/theme/rendercache.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/navbar.h"
#include "ui/widgets/toast.h"

namespace davad::ui {

namespace {

constexpr int kFadeMs = 130;
constexpr int kFirstOfferMs = 1800;
constexpr int kOfferAfterListMs = 1500;
constexpr int kToastBottom = 84;

// A page stack that sizes itself by the page on show. QStackedWidget asks
// every page, which lays out all the text of the hidden pages before the
// window first appears; the stack takes the window's remaining height anyway.
class PageStack : public QStackedWidget {
 public:
  explicit PageStack(QWidget* parent) : QStackedWidget(parent) {
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  }

  QSize sizeHint() const override {
    const QWidget* page = currentWidget();
    return page ? page->sizeHint() : QSize();
  }

  QSize minimumSizeHint() const override {
    const QWidget* page = currentWidget();
    return page ? page->minimumSizeHint() : QSize();
  }
};

// Adds an empty box for a page that grows up to its maximum width and is
// centred beyond it; `fill` makes the page inside it later.
void addBox(QStackedWidget* stack) {
  auto* box = new QWidget(stack);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addStretch(1);
  row->addStretch(1);
  stack->addWidget(box);
}

// The box is in place before the page is made inside it: moving a built page
// into a new parent would re-style every widget of it.
template <typename Page>
Page* fill(QWidget* box, AppController* controller, int maxWidth) {
  auto* page = new Page(controller, box);
  page->setMaximumWidth(maxWidth);
  static_cast<QHBoxLayout*>(box->layout())->insertWidget(1, page, 1000);
  return page;
}

}  // namespace

MainWindow::MainWindow(AppController* controller, bool trayAvailable, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_trayAvailable(trayAvailable) {
  setObjectName(QStringLiteral("root"));
  setAttribute(Qt::WA_StyledBackground);
  setAcceptDrops(true);
  setWindowTitle(QStringLiteral("Davad VPN"));
  setWindowIcon(theme::logoIcon());
  setMinimumSize(380, 520);
  resize(430, 800);
  const QByteArray geometry = uiState()->value(uikey::windowGeometry).toByteArray();
  if (!geometry.isEmpty())
    restoreGeometry(geometry);
  fitToScreen();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  buildPages();
  layout->addWidget(m_stack, 1);
  m_nav = new NavBar({{QStringLiteral("power"), QStringLiteral("Главная")},
                      {QStringLiteral("servers"), QStringLiteral("Серверы")},
                      {QStringLiteral("settings"), QStringLiteral("Настройки")},
                      {QStringLiteral("logs"), QStringLiteral("Журнал")}},
                     this);
  m_nav->setToolTip(
      QStringLiteral("Ctrl+1 — Главная, Ctrl+2 — Серверы, Ctrl+3 — Настройки, Ctrl+4 — Журнал"));
  layout->addWidget(m_nav);
  m_toast = new Toast(this);

  auto* offer = new QTimer(this);
  offer->setObjectName(QStringLiteral("serviceOffer"));
  offer->setSingleShot(true);
  connect(offer, &QTimer::timeout, this, &MainWindow::offerServiceOnce);
  wire();
}

QWidget* MainWindow::buildHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(18, 12, 18, 6);
  row->setSpacing(10);
  auto* logo = new QLabel(header);
  logo->setFixedSize(30, 30);
  logo->setPixmap(theme::logo(30, devicePixelRatioF(), false));
  row->addWidget(logo);
  auto* name = new QLabel(header);
  // The format first, so that the text is parsed once.
  name->setTextFormat(Qt::RichText);
  name->setText(QStringLiteral("DAVAD <span style='color:%1'>VPN</span>").arg(theme::green.name()));
  QFont font = theme::font(16, 700);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  name->setFont(font);
  name->setAccessibleName(QStringLiteral("Davad VPN"));
  row->addWidget(name);
  row->addStretch();
  return header;
}

// Only the home page is made with the window; the others are made on their
// first visit, so that the window appears without building what it hides.
void MainWindow::buildPages() {
  m_stack = new PageStack(this);
  auto* home = new HomePage(m_controller, m_stack);
  m_stack->addWidget(home);
  m_pages[Home] = home;
  for (int page = Servers; page < PageCount; ++page)
    addBox(m_stack);

  connect(home, &HomePage::openServers, this, [this] { setPage(Servers); });
  connect(home, &HomePage::addRequested, this, [this] {
    setPage(Servers);
    serversPage()->pasteFromClipboard();
  });
  connect(home, &HomePage::manualAddRequested, this, [this] {
    setPage(Servers);
    serversPage()->showAddDialog(QString(), QString());
  });
  connect(home, &HomePage::openApps, this, &MainWindow::openApps);
}

void MainWindow::ensurePage(int index) {
  if (index < 0 || index >= PageCount || m_pages[index])
    return;
  QWidget* box = m_stack->widget(index);
  switch (index) {
    case Servers:
      m_pages[index] = fill<ServersPage>(box, m_controller, 860);
      break;
    case Settings: {
      auto* settings = fill<SettingsPage>(box, m_controller, 780);
      connect(settings, &SettingsPage::openApps, this, &MainWindow::openApps);
      connect(settings, &SettingsPage::appearanceChanged, this, &MainWindow::appearanceChanged);
      m_pages[index] = settings;
      break;
    }
    case Logs:
      m_pages[index] = fill<LogsPage>(box, m_controller, 1280);
      break;
    case Apps: {
      auto* apps = fill<AppsPage>(box, m_controller, 780);
      connect(apps, &AppsPage::back, this, [this] { setPage(m_returnPage); });
      m_pages[index] = apps;
      break;
    }
    default:
      break;
  }
}

bool MainWindow::busy() const {
  const auto* servers = static_cast<const ServersPage*>(m_pages[Servers]);
  return m_serviceDialogOpen || (servers && servers->addDialogOpen());
}

ServersPage* MainWindow::serversPage() {
  ensurePage(Servers);
  return static_cast<ServersPage*>(m_pages[Servers]);
}

void MainWindow::openApps() {
  m_returnPage = currentPage();
  setPage(Apps);
}

void MainWindow::wire() {
  connect(m_nav, &NavBar::changed, this, &MainWindow::setPage);
  connect(m_stack, &QStackedWidget::currentChanged, m_nav, &NavBar::setCurrent);
  for (int page = Home; page <= Logs; ++page) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)), this);
    connect(shortcut, &QShortcut::activated, this, [this, page] { setPage(page); });
  }
  auto* paste = new QShortcut(QKeySequence::Paste, this);
  connect(paste, &QShortcut::activated, this, [this] {
    setPage(Servers);
    serversPage()->pasteFromClipboard();
  });
  connect(m_controller, &AppController::notice, m_toast, &Toast::showMessage);
  connect(m_controller, &AppController::profilesChanged, this, [this] {
    if (isVisible())
      scheduleServiceOffer(kOfferAfterListMs);
  });
}

int MainWindow::currentPage() const {
  return m_stack->currentIndex();
}

void MainWindow::setCurrentPage(int index) {
  if (index < 0 || index >= m_stack->count())
    return;
  ensurePage(index);
  m_stack->setCurrentIndex(index);
  m_nav->setCurrent(index);
}

void MainWindow::setPage(int index) {
  if (index == currentPage() || index < 0 || index >= m_stack->count())
    return;
  setCurrentPage(index);
  fadeIn(m_stack->currentWidget());
}

void MainWindow::fadeIn(QWidget* page) {
  auto* effect = new QGraphicsOpacityEffect(page);
  effect->setOpacity(0.0);
  page->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", page);
  fade->setObjectName(QStringLiteral("pageFade"));
  fade->setDuration(kFadeMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  // A later fade may have put its own effect on the page by now.
  connect(fade, &QPropertyAnimation::finished, page,
          [page, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
            if (effect && page->graphicsEffect() == effect)
              page->setGraphicsEffect(nullptr);
          });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindow::showAndRaise() {
  if (isMinimized())
    showNormal();
  show();
  raise();
  activateWindow();
  // A modal dialog of the window stays above it, or the window takes no input.
  if (QWidget* modal = ownModalDialog()) {
    modal->raise();
    modal->activateWindow();
  }
}

QWidget* MainWindow::ownModalDialog() const {
  QWidget* modal = QApplication::activeModalWidget();
  for (const QWidget* owner = modal ? modal->parentWidget() : nullptr; owner; owner = owner->parentWidget())
    if (owner == this)
      return modal;
  return nullptr;
}

void MainWindow::hideToTray() {
  saveGeometryState();
  hide();
  m_controller->setForeground(false);
  theme::releaseCaches();
  platform::trimWorkingSet();
  Q_EMIT hiddenToTray();
}

void MainWindow::saveGeometryState() {
  uiState()->setValue(uikey::windowGeometry, saveGeometry());
}

void MainWindow::fitToScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect available = screen->availableGeometry();
  resize(fittedSize(available, size(), minimumSize()));
  const QRect frame = frameGeometry();
  if (!available.contains(frame))
    move(fittedFramePosition(available, frame));
}

void MainWindow::scheduleServiceOffer(int delayMs) {
  auto* offer = findChild<QTimer*>(QStringLiteral("serviceOffer"), Qt::FindDirectChildrenOnly);
  offer->start(delayMs);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  if (!theme::liquid()) {
    QWidget::paintEvent(event);
    return;
  }
  // A copy of the part to repaint (a server row, say), not a stretch of the whole.
  QPainter painter(this);
  painter.setClipRect(event->rect());
  painter.drawPixmap(0, 0, theme::stretchedAurora(size(), devicePixelRatioF()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_toast->isVisible())
    m_toast->move((width() - m_toast->width()) / 2, height() - m_toast->height() - kToastBottom);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (m_trayAvailable) {
    event->ignore();
    hideToTray();
    Q_EMIT closedToTray();
    return;
  }
  saveGeometryState();
  event->accept();
  QCoreApplication::quit();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_shownOnce) {
    m_shownOnce = true;
    platform::setDarkTitleBar(winId(), theme::bgRgb());
    fitToScreen();
    setFocus(Qt::OtherFocusReason);
    scheduleServiceOffer(kFirstOfferMs);
  }
  if (!isMinimized())
    m_controller->setForeground(true);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange)
    m_controller->setForeground(isVisible() && !isMinimized());
}

}  // namespace davad::ui
