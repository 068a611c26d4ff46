#include "ui/pages/appspage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "ui/pages/appicon.h"
#include "ui/pages/apppicker_p.h"
#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/segmented.h"

namespace davad::ui {

namespace {

int modeIndex(const QString& appMode) {
  if (appMode == appmode::include)
    return 1;
  if (appMode == appmode::exclude)
    return 2;
  return 0;
}

QString explanation(int index) {
  switch (index) {
    case 1:
      return QStringLiteral(
          "Через VPN идут только приложения из списка. Всё остальное — напрямую, как без VPN.");
    case 2:
      return QStringLiteral(
          "Приложения из списка идут напрямую, мимо VPN. Всё остальное — через VPN. "
          "Удобно для банков, игр и торрентов.");
    default:
      return QStringLiteral(
          "Все приложения идут через VPN. Чтобы выбрать отдельные программы, "
          "переключите режим выше.");
  }
}

}  // namespace

AppsPage::AppsPage(AppController* controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(16, 4, 16, 14);
  page->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  QToolButton* backButton = iconButton(QStringLiteral("back"), QStringLiteral("Назад"), this);
  connect(backButton, &QToolButton::clicked, this, &AppsPage::back);
  header->addWidget(backButton);
  auto* title = new QLabel(QStringLiteral("Приложения"), this);
  title->setObjectName(QStringLiteral("title"));
  header->addWidget(title);
  header->addStretch();
  page->addLayout(header);

  m_modes = new Segmented(
      {QStringLiteral("Все"), QStringLiteral("Только выбранные"), QStringLiteral("Кроме выбранных")}, this);
  page->addWidget(m_modes);

  m_explanation = makeLabel({}, 13, 400, theme::muted, this);
  m_explanation->setWordWrap(true);
  page->addWidget(m_explanation);
  m_proxyNote =
      makeLabel(QStringLiteral("Маршрутизация по приложениям работает в режиме «Весь трафик». Сейчас "
                               "включён режим прокси — список сохранится, но применяться не будет."),
                12, 400, theme::warn, this);
  m_proxyNote->setWordWrap(true);
  page->addWidget(m_proxyNote);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  m_listLayout = new QVBoxLayout(content);
  m_listLayout->setContentsMargins(0, 0, 0, 0);
  m_listLayout->setSpacing(6);
  scroll->setWidget(content);
  page->addWidget(scroll, 1);

  m_emptyLabel = makeLabel(QStringLiteral("Список пуст. Добавьте приложения кнопками ниже."), 13, 400,
                           theme::faint, this);
  m_emptyLabel->setAlignment(Qt::AlignCenter);
  m_emptyLabel->setWordWrap(true);
  m_emptyLabel->hide();

  m_buttons = new QWidget(this);
  auto* buttonRow = new QHBoxLayout(m_buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(8);
  auto* running = new QPushButton(QStringLiteral("Добавить запущенное"), m_buttons);
  running->setObjectName(QStringLiteral("primary"));
  running->setCursor(Qt::PointingHandCursor);
  running->setMinimumHeight(40);
  auto* file = new QPushButton(QStringLiteral("Выбрать файл…"), m_buttons);
  file->setCursor(Qt::PointingHandCursor);
  file->setMinimumHeight(40);
  buttonRow->addWidget(running, 1);
  buttonRow->addWidget(file);
  page->addWidget(m_buttons);
  connect(running, &QPushButton::clicked, this, &AppsPage::pickRunning);
  connect(file, &QPushButton::clicked, this, &AppsPage::pickFile);

  connect(m_modes, &Segmented::changed, this, &AppsPage::onModeChanged);
  connect(m_controller, &AppController::settingsChanged, this, &AppsPage::refresh);
  refresh();
}

void AppsPage::onModeChanged(int index) {
  const QString mode = index == 1 ? appmode::include : index == 2 ? appmode::exclude : appmode::all;
  m_controller->updateSettings(QJsonObject{{QStringLiteral("appMode"), mode}});
}

void AppsPage::refresh() {
  const AppSettings& settings = m_controller->settings();
  const QString state = settings.mode + u'|' + settings.appMode + u'|' + settings.apps.join(u'\n');
  if (state == m_shownState)
    return;
  m_shownState = state;

  const int index = modeIndex(settings.appMode);
  m_modes->setCurrent(index);
  m_proxyNote->setVisible(settings.mode != connmode::tun);
  m_explanation->setText(explanation(index));

  clearList();
  m_buttons->setVisible(index != 0);
  m_emptyLabel->hide();
  if (index != 0 || !settings.apps.isEmpty()) {
    for (const QString& name : settings.apps)
      m_listLayout->addWidget(makeRow(name, index != 0));
    if (settings.apps.isEmpty()) {
      m_listLayout->addWidget(m_emptyLabel);
      m_emptyLabel->show();
    }
  }
  m_listLayout->addStretch();
}

void AppsPage::clearList() {
  while (QLayoutItem* item = m_listLayout->takeAt(0)) {
    // A row's remove button may have started this refresh: delete later.
    if (QWidget* widget = item->widget(); widget && widget != m_emptyLabel)
      widget->deleteLater();
    delete item;
  }
}

QWidget* AppsPage::makeRow(const QString& name, bool enabled) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("appRow"));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setEnabled(enabled);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 6, 8);
  layout->setSpacing(12);

  auto* icon = new QLabel(row);
  icon->setObjectName(QStringLiteral("appIcon"));
  icon->setFixedSize(28, 28);
  icon->setPixmap(appIcon(name, 28));
  layout->addWidget(icon);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(makeFitLabel(name, FitLabel::Fit::Elide, 13, 600, theme::text, row));
  const QString path = rememberedPath(name);
  if (!path.isEmpty())
    texts->addWidget(
        makeFitLabel(QDir::toNativeSeparators(path), FitLabel::Fit::ElideMiddle, 11, 400, theme::faint, row));
  layout->addLayout(texts, 1);

  QToolButton* remove = iconButton(QStringLiteral("close"), QStringLiteral("Убрать из списка"), row);
  remove->setFixedSize(30, 30);
  remove->setIconSize(QSize(14, 14));
  connect(remove, &QToolButton::clicked, this, [this, name] { removeApp(name); });
  layout->addWidget(remove);
  return row;
}

void AppsPage::addApps(const QStringList& names) {
  writeApps(withApps(m_controller->settings().apps, names));
}

void AppsPage::removeApp(const QString& name) {
  writeApps(withoutApp(m_controller->settings().apps, name));
}

void AppsPage::writeApps(const QStringList& apps) {
  m_controller->updateSettings(QJsonObject{{QStringLiteral("apps"), QJsonArray::fromStringList(apps)}});
}

void AppsPage::pickFile() {
  const QStringList paths = QFileDialog::getOpenFileNames(window(), QStringLiteral("Выберите программу"), {},
                                                          QStringLiteral("Программы (*.exe)"));
  QStringList names;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    rememberPath(name, path);
    names.append(name);
  }
  if (!names.isEmpty())
    addApps(names);
}

void AppsPage::pickRunning() {
  // Held by pointer: the window may go away while the picker runs its own loop.
  QPointer<AppPickerDialog> picker = new AppPickerDialog(m_controller->settings().apps, window());
  const int result = picker->exec();
  if (!picker)
    return;
  const QList<QPair<QString, QString>> checked = picker->checked();
  delete picker;
  if (result != QDialog::Accepted)
    return;
  QStringList names;
  for (const auto& [name, path] : checked) {
    rememberPath(name, path);
    names.append(name);
  }
  if (!names.isEmpty())
    addApps(names);
}

}  // namespace davad::ui
