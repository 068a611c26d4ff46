#include "ui/pages/serverspage.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "ui/pages/adddialog.h"
#include "ui/pages/pageparts_p.h"
#include "ui/pages/serverdelegate.h"
#include "ui/pages/serverlistmodel.h"
#include "ui/pages/serverlistplace.h"
#include "ui/theme/colors.h"
#include "ui/theme/icons.h"
#include "ui/widgets/currentrowmark.h"
#include "ui/widgets/fitlabel.h"
#include "ui/widgets/focusoutline.h"
#include "ui/widgets/iconlabel.h"
#include "ui/widgets/visibility.h"

namespace davad::ui {

namespace {

constexpr int kResortDelayMs = 300;
// The text width of a message box: it fits over the narrowest window.
constexpr int kBoxTextWidth = 320;

void openLink(const QString& link) {
  QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

// Runs a menu of the page and gives the chosen action, or null when nothing
// was chosen or the page, and with it the menu, went away meanwhile.
QAction* runMenu(const QPointer<QMenu>& menu, const QPoint& globalPos) {
  QAction* chosen = menu->exec(globalPos);
  if (!menu)
    return nullptr;
  menu->deleteLater();
  return chosen;
}

// A plain-text message box whose text, a subscription's name or
// announcement within it, wraps instead of widening the box.
QPointer<QMessageBox> messageBox(const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QWidget* parent) {
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, title, QString(), buttons, parent);
  box->setTextFormat(Qt::PlainText);
  box->setText(wrappedText(text, box->font(), kBoxTextWidth));
  return box;
}

QPushButton* pillButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

ServersPage::ServersPage(AppController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_model(new ServerListModel(controller, this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(16, 4, 16, 0);
  page->setSpacing(10);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Серверы"), this);
  title->setObjectName(QStringLiteral("title"));
  header->addWidget(title);
  header->addStretch();
  QToolButton* pingAll =
      iconButton(QStringLiteral("bolt"), QStringLiteral("Проверить задержку всех серверов"), this);
  QToolButton* refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Обновить подписки"), this);
  QToolButton* add = iconButton(QStringLiteral("plus"), QStringLiteral("Добавить подписку или сервер"), this);
  header->addWidget(pingAll);
  header->addWidget(refresh);
  header->addWidget(add);
  page->addLayout(header);
  connect(pingAll, &QToolButton::clicked, m_controller, &AppController::pingAll);
  connect(refresh, &QToolButton::clicked, m_controller, &AppController::updateAllSubscriptions);
  connect(add, &QToolButton::clicked, this, [this] { showAddDialog({}, {}); });

  m_searchRow = buildSearchRow();
  page->addWidget(m_searchRow);

  m_list = new QListView(this);
  m_list->setModel(m_model);
  m_list->setItemDelegate(new ServerDelegate(m_controller, m_list));
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list->verticalScrollBar()->setSingleStep(22);
  m_list->setMouseTracking(true);
  m_list->viewport()->setAttribute(Qt::WA_Hover);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->setCursor(Qt::PointingHandCursor);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The delegate marks the current row.
  drawsOwnFocus(m_list);
  bringCurrentRowIntoSight(m_list);
  takeFocusOnlyWithRows(m_list);
  keepPlaceAcrossRebuilds(m_list, m_model);
  m_list->setAccessibleName(QStringLiteral("Список серверов"));
  m_list->setAccessibleDescription(
      QStringLiteral("Enter — выбрать сервер и подключиться, клавиша меню — действия"));
  page->addWidget(m_list, 1);
  connect(m_list, &QListView::clicked, this, &ServersPage::onClicked);
  connect(m_list, &QListView::activated, this, &ServersPage::onActivated);
  connect(m_list, &QListView::customContextMenuRequested, this, &ServersPage::onContextMenu);

  m_emptyState = buildEmptyState();
  page->addWidget(m_emptyState, 1);

  m_resortTimer = new QTimer(this);
  m_resortTimer->setObjectName(QStringLiteral("resortTimer"));
  m_resortTimer->setSingleShot(true);
  m_resortTimer->setInterval(kResortDelayMs);
  connect(m_resortTimer, &QTimer::timeout, m_model, &ServerListModel::rebuild);

  connect(m_controller, &AppController::profilesChanged, this, &ServersPage::refreshEmptyState);
  connect(m_controller, &AppController::subscriptionsChanged, this, &ServersPage::refreshEmptyState);
  connect(m_controller, &AppController::latencyChanged, this, &ServersPage::onLatencyChanged);
  connect(m_controller, &AppController::pingingChanged, this, &ServersPage::onPingingChanged);
  refreshEmptyState();
}

QWidget* ServersPage::buildSearchRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  m_search = new QLineEdit(row);
  m_search->setObjectName(QStringLiteral("search"));
  m_search->setPlaceholderText(QStringLiteral("Поиск: страна, протокол…"));
  m_search->setClearButtonEnabled(true);
  m_search->addAction(QIcon(theme::icon(QStringLiteral("search"), 16, theme::muted, 2.0)),
                      QLineEdit::LeadingPosition);
  layout->addWidget(m_search, 1);
  connect(m_search, &QLineEdit::textChanged, m_model, &ServerListModel::setFilter);

  m_sortButton = iconButton(QStringLiteral("sort"), QStringLiteral("Сортировать по задержке"), row);
  m_sortButton->setCheckable(true);
  layout->addWidget(m_sortButton);
  connect(m_sortButton, &QToolButton::toggled, this, &ServersPage::onSortToggled);

  QPushButton* fastest = pillButton(QStringLiteral("Самый быстрый"), row);
  fastest->setObjectName(QStringLiteral("pill"));
  fastest->setToolTip(QStringLiteral("Выбрать сервер с наименьшей задержкой"));
  layout->addWidget(fastest);
  connect(fastest, &QPushButton::clicked, m_controller, &AppController::selectFastest);
  return row;
}

QWidget* ServersPage::buildEmptyState() {
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(new IconLabel(QStringLiteral("servers"), 44, theme::faint, panel), 0, Qt::AlignHCenter);
  QLabel* heading = makeLabel(QStringLiteral("Серверов пока нет"), 17, 600, theme::text, panel);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  QLabel* hint = makeLabel(
      QStringLiteral("Скопируйте ссылку на подписку из личного кабинета и нажмите «Вставить из буфера»"), 13,
      400, theme::muted, panel);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setMinimumWidth(200);
  column->addWidget(hint);
  QPushButton* paste = pillButton(QStringLiteral("Вставить из буфера"), panel);
  paste->setObjectName(QStringLiteral("primary"));
  QPushButton* manual = pillButton(QStringLiteral("Ввести вручную"), panel);
  for (QPushButton* button : {paste, manual}) {
    button->setMinimumWidth(200);
    button->setMaximumWidth(260);
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch(2);
  connect(paste, &QPushButton::clicked, this, &ServersPage::pasteFromClipboard);
  connect(manual, &QPushButton::clicked, this, [this] { showAddDialog({}, {}); });
  return panel;
}

void ServersPage::showAddDialog(const QString& text, const QString& warning) {
  if (m_addDialog) {
    if (!text.isEmpty())
      m_addDialog->addText(text);
    if (!warning.isEmpty())
      m_addDialog->setWarning(warning);
    m_addDialog->raise();
    m_addDialog->activateWindow();
    return;
  }
  // Held by pointer: the window may go away while the dialog runs its own loop.
  QPointer<AddDialog> dialog = new AddDialog(window());
  m_addDialog = dialog;
  if (!text.isEmpty())
    dialog->setText(text);
  dialog->setWarning(warning);
  const int result = dialog->exec();
  if (!dialog)
    return;
  const QString entered = dialog->text();
  delete dialog;
  if (result == QDialog::Accepted && !entered.isEmpty())
    m_controller->importText(entered);
}

void ServersPage::pasteFromClipboard() {
  const QString text = QGuiApplication::clipboard()->text().trimmed();
  if (text.isEmpty())
    showAddDialog({}, {});
  else
    m_controller->importText(text);
}

void ServersPage::refreshEmptyState() {
  const bool empty = m_controller->profiles().isEmpty() && m_controller->subscriptions().isEmpty();
  setShown(m_emptyState, empty);
  setShown(m_list, !empty);
  setShown(m_searchRow, !empty);
}

void ServersPage::onClicked(const QModelIndex& index) {
  const QString id = index.data(ServerListModel::IdRole).toString();
  if (!index.data(ServerListModel::HeaderRole).toBool()) {
    m_controller->selectProfile(id);
    m_list->viewport()->update();
  } else if (m_controller->subscriptionById(id)) {
    showGroupMenu(id, QCursor::pos());
  }
}

void ServersPage::onActivated(const QModelIndex& index) {
  const QString id = index.data(ServerListModel::IdRole).toString();
  if (!index.data(ServerListModel::HeaderRole).toBool()) {
    m_controller->chooseServer(id);
  } else if (m_controller->subscriptionById(id)) {
    showGroupMenu(id, m_list->viewport()->mapToGlobal(m_list->visualRect(index).center()));
  }
}

void ServersPage::onContextMenu(const QPoint& pos) {
  const QModelIndex index = m_list->indexAt(pos);
  if (!index.isValid())
    return;
  const QString id = index.data(ServerListModel::IdRole).toString();
  const QPoint globalPos = m_list->viewport()->mapToGlobal(pos);
  if (!index.data(ServerListModel::HeaderRole).toBool())
    showServerMenu(id, globalPos);
  else if (m_controller->subscriptionById(id))
    showGroupMenu(id, globalPos);
}

void ServersPage::showServerMenu(const QString& id, const QPoint& globalPos) {
  const Profile* profile = m_controller->profileById(id);
  if (!profile)
    return;
  // The profile may be gone when the menu returns: keep what the actions need.
  const std::optional<QString> source = profile->source;
  const bool own = profile->groupId == Profile::manualGroup;

  QPointer<QMenu> menu = new QMenu(this);
  QAction* connectAction = menu->addAction(QStringLiteral("Подключиться"));
  QAction* ping = menu->addAction(QStringLiteral("Проверить задержку"));
  QAction* copyKey = source ? menu->addAction(QStringLiteral("Копировать ключ")) : nullptr;
  QAction* remove = nullptr;
  if (own) {
    menu->addSeparator();
    remove = menu->addAction(QStringLiteral("Удалить"));
  }
  QAction* chosen = runMenu(menu, globalPos);
  if (!chosen)
    return;
  if (chosen == connectAction) {
    m_controller->connectServer(id);
  } else if (chosen == ping) {
    m_controller->ping({id});
  } else if (chosen == copyKey) {
    QGuiApplication::clipboard()->setText(*source);
  } else if (chosen == remove) {
    m_controller->removeProfile(id);
  }
}

void ServersPage::showGroupMenu(const QString& id, const QPoint& globalPos) {
  const Subscription* subscription = m_controller->subscriptionById(id);
  if (!subscription)
    return;
  // A refresh may replace or remove the subscription while the menu is open.
  const QString name = subscription->name;
  const std::optional<QString> webPage = subscription->webPageUrl;
  const std::optional<QString> support = subscription->supportUrl;
  const QString announce = subscription->announce.value_or(QString());

  QPointer<QMenu> menu = new QMenu(this);
  QAction* update = menu->addAction(QStringLiteral("Обновить"));
  QAction* ping = menu->addAction(QStringLiteral("Проверить задержку"));
  QAction* rename = menu->addAction(QStringLiteral("Переименовать…"));
  QAction* copyLink = menu->addAction(QStringLiteral("Копировать ссылку подписки"));
  QAction* cabinet = webPage ? menu->addAction(QStringLiteral("Личный кабинет")) : nullptr;
  QAction* help = support ? menu->addAction(QStringLiteral("Поддержка")) : nullptr;
  QAction* notice = announce.isEmpty() ? nullptr : menu->addAction(QStringLiteral("Объявление"));
  menu->addSeparator();
  QAction* remove = menu->addAction(QStringLiteral("Удалить подписку"));
  QAction* chosen = runMenu(menu, globalPos);
  if (!chosen)
    return;

  if (chosen == update) {
    m_controller->updateSubscription(id);
  } else if (chosen == ping) {
    QStringList ids;
    for (const Profile& p : m_controller->profiles())
      if (p.groupId == id)
        ids.append(p.id);
    m_controller->ping(ids);
  } else if (chosen == rename) {
    renameSubscription(id, name);
  } else if (chosen == copyLink) {
    if (const Subscription* current = m_controller->subscriptionById(id))
      QGuiApplication::clipboard()->setText(current->url);
  } else if (chosen == cabinet) {
    openLink(*webPage);
  } else if (chosen == help) {
    openLink(*support);
  } else if (chosen == notice) {
    QPointer<QMessageBox> box = messageBox(name, announce, QMessageBox::Ok, window());
    box->button(QMessageBox::Ok)->setText(QStringLiteral("Закрыть"));
    box->exec();
    delete box;
  } else if (chosen == remove) {
    confirmRemoveSubscription(id, name);
  }
}

void ServersPage::renameSubscription(const QString& id, const QString& name) {
  QPointer<ServersPage> self(this);
  // Qt's own button texts stay English in places ("OK"): the dialog names its action.
  QPointer<QInputDialog> dialog = new QInputDialog(window());
  dialog->setWindowTitle(QStringLiteral("Переименовать"));
  dialog->setLabelText(QStringLiteral("Название подписки"));
  dialog->setTextValue(name);
  dialog->setOkButtonText(QStringLiteral("Переименовать"));
  dialog->setCancelButtonText(QStringLiteral("Отмена"));
  const int answer = dialog->exec();
  const QString entered = dialog ? dialog->textValue() : QString();
  delete dialog;
  if (self && answer == QDialog::Accepted)
    m_controller->renameSubscription(id, entered);
}

void ServersPage::confirmRemoveSubscription(const QString& id, const QString& name) {
  QPointer<ServersPage> self(this);
  QPointer<QMessageBox> box = messageBox(QStringLiteral("Удалить подписку"),
                                         QStringLiteral("Удалить «%1» и все её серверы?").arg(name),
                                         QMessageBox::Yes | QMessageBox::Cancel, window());
  box->setDefaultButton(QMessageBox::Cancel);
  const int answer = box->exec();
  delete box;
  if (self && answer == QMessageBox::Yes)
    m_controller->removeSubscription(id);
}

void ServersPage::onSortToggled(bool on) {
  m_sortButton->setIcon(QIcon(theme::icon(QStringLiteral("sort"), 20, on ? theme::green : theme::text, 2.0)));
  m_model->setSortByLatency(on);
}

void ServersPage::onLatencyChanged() {
  // A result outside a run re-sorts 300 ms later; more results join it.
  if (m_sortButton->isChecked() && !m_controller->pinging() && !m_resortTimer->isActive())
    m_resortTimer->start();
}

void ServersPage::onPingingChanged() {
  if (m_sortButton->isChecked() && !m_controller->pinging())
    m_resortTimer->start();
}

void ServersPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_autoPinged && !m_controller->profiles().isEmpty()) {
    m_autoPinged = true;
    bool measured = false;
    for (const Profile& p : m_controller->profiles())
      measured = measured || m_controller->latency().value(p.id, latency::none) != latency::none;
    if (!measured)
      m_controller->pingAll();
  }
  const int row = m_model->rowOf(m_controller->selectedId());
  if (row >= 0)
    m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

}  // namespace davad::ui
