#include "ui/pages/apppicker_p.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/runningapps.h"
#include "ui/pages/appslist.h"
#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "ui/widgets/currentrowmark.h"

namespace davad::ui {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFullTextRole = Qt::UserRole + 2;

}  // namespace

AppPickerDialog::AppPickerDialog(const QStringList& apps, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Запущенные приложения"));
  setModal(true);
  resize(400, 520);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addWidget(makeLabel(QStringLiteral("Выберите приложения"), 17, 600, theme::text, this));
  QLabel* hint = makeLabel(QStringLiteral("Сверху — программы с открытыми окнами. Нужной нет в списке? "
                                          "Запустите её и откройте этот диалог снова."),
                           12, 400, theme::muted, this);
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* search = new QLineEdit(this);
  search->setObjectName(QStringLiteral("search"));
  search->setPlaceholderText(QStringLiteral("Поиск"));
  search->setClearButtonEnabled(true);
  column->addWidget(search);

  m_list = new QListWidget(this);
  m_list->setIconSize(QSize(24, 24));
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The rows are not selectable: the mark shows the row Space ticks.
  markCurrentRow(m_list);
  column->addWidget(m_list, 1);

  static const QFileIconProvider provider;
  for (const AppChoice& choice : appChoices(platform::runningApps(), apps)) {
    auto* item = new QListWidgetItem(provider.icon(QFileInfo(choice.path)), choice.text, m_list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, choice.exeName);
    item->setData(kPathRole, choice.path);
    m_rows.push_back(item);
  }
  if (m_rows.empty()) {
    auto* none = new QListWidgetItem(QStringLiteral("Подходящих приложений не найдено"), m_list);
    none->setFlags(Qt::ItemIsEnabled);
    m_rows.push_back(none);
  }
  for (QListWidgetItem* item : m_rows)
    item->setData(kFullTextRole, item->text());

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setAutoDefault(false);
  auto* add = new QPushButton(QStringLiteral("Добавить"), this);
  add->setObjectName(QStringLiteral("primary"));
  add->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);

  // Rows longer than the list end in "…", re-cut whenever its width changes.
  m_list->viewport()->installEventFilter(this);
  connect(search, &QLineEdit::textChanged, this, &AppPickerDialog::filter);
  connect(m_list, &QListWidget::itemPressed, this,
          [this](QListWidgetItem* item) { m_pressedState = item->checkState(); });
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!(item->flags() & Qt::ItemIsUserCheckable) || item->checkState() != m_pressedState)
      return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, &QDialog::accept);
}

AppPickerDialog::~AppPickerDialog() {
  // The list deletes only the rows it holds.
  for (QListWidgetItem* item : m_rows)
    if (!item->listWidget())
      delete item;
}

QList<QPair<QString, QString>> AppPickerDialog::checked() const {
  QList<QPair<QString, QString>> picked;
  for (const QListWidgetItem* item : m_rows) {
    if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
      picked.append({item->data(Qt::UserRole).toString(), item->data(kPathRole).toString()});
  }
  return picked;
}

bool AppPickerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() && event->type() == QEvent::Resize)
    elideRows();
  return QDialog::eventFilter(watched, event);
}

void AppPickerDialog::elideRows() {
  const QFontMetrics metrics(m_list->font());
  const int room = m_list->viewport()->width();
  // Only rows in the list have a size there; the search cuts the rows it
  // brings back.
  for (int i = 0; i < m_list->count(); ++i) {
    QListWidgetItem* item = m_list->item(i);
    const QString full = item->data(kFullTextRole).toString();
    // What the row needs besides its text: check box, icon and padding.
    item->setText(full);
    const int around =
        m_list->sizeHintForIndex(m_list->indexFromItem(item)).width() - metrics.horizontalAdvance(full);
    const QString shown = metrics.elidedText(full, Qt::ElideRight, std::max(room - around, 0));
    item->setText(shown);
    item->setToolTip(shown == full ? QString() : full);
  }
}

void AppPickerDialog::filter(const QString& text) {
  const QString query = text.trimmed().toLower();
  int listed = 0;
  for (QListWidgetItem* item : m_rows) {
    const bool shown = query.isEmpty() || item->data(kFullTextRole).toString().toLower().contains(query);
    if (shown && !item->listWidget())
      m_list->insertItem(listed, item);
    else if (!shown && item->listWidget())
      m_list->takeItem(listed);
    listed += shown ? 1 : 0;
  }
  // A current row taken out handed its place to a neighbour; with none left
  // before, the first row the search brings back takes it. An empty list is
  // no stop of Tab: with no row to mark, its focus could not be seen.
  if (!m_list->currentItem() && m_list->count() > 0)
    m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  m_list->setFocusPolicy(m_list->count() > 0 ? Qt::StrongFocus : Qt::NoFocus);
  elideRows();
}

}  // namespace davad::ui
